// The side-panel content of an area whose feature is not in this build yet.
import { AreaSidebarFrame } from '../shell/AreaSidebarFrame';
import { areaMessages } from './messages';

export default function AreaSidePanel({ title }: { title: string }) {
  return (
    <AreaSidebarFrame stickyHeader={<h2 className="px-4 py-3 font-bold">{title}</h2>}>
      <p className="px-4 py-6 text-center text-sm text-muted-foreground">{areaMessages.emptySidePanel}</p>
    </AreaSidebarFrame>
  );
}
