// The sign-in pages' delete button (desktop host only): shown when the active organisation may
// be deleted, that is when it is the only one.
import { useState } from 'react';
import { Button } from '../kit/button';
import type { ServerProfile } from '../organizations/server-profile';
import { isDesktopHost } from '../runtime/environment';
import { DeleteServerConfirm } from './DeleteServerConfirm';
import { orgScreenMessages as text } from './messages';
import { useServerProfiles } from './use-server-profiles';

export function DeleteServerButton({ disabled = false }: { disabled?: boolean }) {
  const { active, canDelete } = useServerProfiles();
  const [confirming, setConfirming] = useState<ServerProfile | null>(null);
  if (!isDesktopHost() || !active || !canDelete(active.id)) return null;
  return (
    <>
      <Button type="button" variant="link" className="text-destructive" disabled={disabled} onClick={() => setConfirming(active)}>
        {text.deleteServer}
      </Button>
      <DeleteServerConfirm profile={confirming} description={text.deleteAndLeave} onOpenChange={(open) => !open && setConfirming(null)} />
    </>
  );
}
