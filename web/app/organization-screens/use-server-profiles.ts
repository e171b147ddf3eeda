// The organisation list as the screens show it, read again on request.
import { useCallback, useState } from 'react';
import { activeServerId, canDeleteServerProfile, listServerProfiles } from '../organizations/organization-store';
import type { ServerProfile } from '../organizations/server-profile';

export interface ServerProfilesView {
  profiles: ServerProfile[];
  activeId: string | null;
  active: ServerProfile | null;
  canDelete(id: string): boolean;
  reload(): void;
}

export function useServerProfiles(): ServerProfilesView {
  const [, setVersion] = useState(0);
  const reload = useCallback(() => setVersion((version) => version + 1), []);
  const profiles = listServerProfiles();
  const activeId = activeServerId();
  return {
    profiles,
    activeId,
    active: profiles.find((profile) => profile.id === activeId) ?? null,
    canDelete: canDeleteServerProfile,
    reload,
  };
}
