// The page of an area whose feature is not in this build yet: it says so and shows nothing else.
import { IconTools } from '@tabler/icons-react';
import { AREA_NAMES, type AreaKey } from './area-catalogue';
import { areaMessages } from './messages';

export default function AreaEmptyPage({ area }: { area: AreaKey }) {
  return (
    <section data-area={area} className="flex h-full min-h-[60vh] flex-1 flex-col items-center justify-center gap-3 p-6 text-center">
      <IconTools className="size-10 text-muted-foreground" aria-hidden="true" />
      <h1 className="text-lg font-bold">{areaMessages.emptyTitle(AREA_NAMES[area])}</h1>
      <p className="max-w-md text-sm text-muted-foreground">{areaMessages.emptyText}</p>
    </section>
  );
}
