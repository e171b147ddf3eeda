// Mounted once in the panel layout: loads the save dialog the first time someone asks for it.
import { useAtomValue } from 'jotai';
import { lazy, Suspense, useState } from 'react';
import { saveToMySpaceRequestAtom } from './save-request';

const SaveToMySpaceDialog = lazy(() => import('./SaveToMySpaceDialog'));

export function SaveToMySpaceHost() {
  const requested = useAtomValue(saveToMySpaceRequestAtom) !== null;
  const [wanted, setWanted] = useState(false);
  if (requested && !wanted) setWanted(true);
  return wanted ? (
    <Suspense fallback={null}>
      <SaveToMySpaceDialog />
    </Suspense>
  ) : null;
}
