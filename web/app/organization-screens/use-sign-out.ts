// The menu's sign-out. With several organisations it signs out of the active one and moves to
// the next; with one it goes back to the sign-in page.
import { useNavigate } from 'react-router';
import { toast } from '../kit/toast/toaster';
import { organizationMessages } from '../organizations/messages';
import type { ServerProfile } from '../organizations/server-profile';
import { switchOrganization } from '../organizations/switch';
import { useAuth } from '../session/auth-context';
import { SIGN_IN_PATH } from '../session/auth-guard';
import { orgScreenMessages as text } from './messages';
import { loggableError } from '../api/loggable-error';

export function signOutLabel(profiles: readonly ServerProfile[], active: ServerProfile | null): string {
  return profiles.length > 1 && active ? text.signOutOf(active.appEnvTitle) : text.signOut;
}

export function useSignOut(profiles: readonly ServerProfile[], active: ServerProfile | null) {
  const { logout } = useAuth();
  const navigate = useNavigate();
  return async () => {
    const several = profiles.length > 1;
    const next = profiles.find((profile) => profile.id !== active?.id);
    try {
      await logout();
    } catch (error) {
      console.error('Logout error:', loggableError(error));
      toast.error(text.signOutFailed);
      return;
    }
    if (several && next) {
      toast.success(active ? text.signedOutOf(active.appEnvTitle) : text.signedOut);
      try {
        await switchOrganization(next);
      } catch (error) {
        console.error('Organization switch after logout failed:', loggableError(error));
        toast.error(organizationMessages.switchFailed);
      }
      return;
    }
    toast.success(text.signedOut);
    await navigate(SIGN_IN_PATH);
  };
}
