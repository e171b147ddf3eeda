// The sign-in pages' road to another server: sign out (a failure does not stop it), forget the
// runtime configuration, then the server setup page.
import { useState } from 'react';
import { useNavigate } from 'react-router';
import { SERVER_SETUP_PATH } from '../organizations/bootstrap-gate';
import { clearRuntimeConfiguration } from '../runtime/runtime-config';
import { useAuth } from '../session/auth-context';

export function useAddServerRoad() {
  const { logout } = useAuth();
  const navigate = useNavigate();
  const [busy, setBusy] = useState(false);
  const start = async () => {
    setBusy(true);
    try {
      await logout();
    } catch {
      // Leaving for another server does not depend on this one's sign-out.
    }
    clearRuntimeConfiguration();
    setBusy(false);
    await navigate(SERVER_SETUP_PATH, { replace: true });
  };
  return { busy, start: () => void start() };
}
