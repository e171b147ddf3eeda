// The main window's element for the desktop notifications: renders only the action dialogs, and
// only inside the desktop host.
import { useEffect, useState } from 'react';
import { organizationVault, activeServerId, listServerProfiles } from '../../app/organizations/organization-store';
import { switchOrganization } from '../../app/organizations/switch';
import { SIGN_IN_PATH } from '../../app/session/auth-guard';
import { useAuth } from '../../app/session/auth-context';
import { clearStoredSession } from '../../app/session/session-store';
import { hostBridge } from '../../desktop/host-bridge';
import { ActionDialogQueue, ActionDialogs } from './action-dialogs';
import { registerDesktopNotificationBridge } from './desktop-notification-bridge';
import { desktopNotificationRuntime } from './desktop-notification-runtime';
import { logoutAllOrganizations } from './logout-all-organizations';
import { MainNotificationActionDispatcher } from './main-notification-action-dispatcher';
import { focusMainWindow } from '../../desktop/focus-main-window';
import { mainWindowActions } from './main-window-actions';
import type { NotificationTraySelection } from './notification-tray-selection';

export interface DesktopNotificationBridgeProps {
  router: { navigate(to: string): unknown };
}

export function DesktopNotificationBridge({ router }: DesktopNotificationBridgeProps) {
  const { logout, user } = useAuth();
  const [dialogs] = useState(() => new ActionDialogQueue());
  const signedIn = user !== null;

  useEffect(() => {
    const host = hostBridge();
    if (!host) return;
    const store = desktopNotificationRuntime();
    const navigate = (path: string) => void router.navigate(path);
    const dispatcher = new MainNotificationActionDispatcher(
      mainWindowActions({ host, navigate, confirmLeaveCall: () => dialogs.confirmLeaveCall() }),
    );
    const onTraySelection = async (selection: NotificationTraySelection) => {
      if (selection.type === 'logout-all') {
        try {
          await focusMainWindow(host);
          await logoutAllOrganizations({
            organizationIds: listServerProfiles().map((profile) => profile.id),
            activeOrganizationId: activeServerId(),
            signOutActive: signedIn ? logout : undefined,
            clearCurrentSession: () => clearStoredSession(),
            clearActiveSession: () => organizationVault().clearActiveSession(),
            post: (message) => store.post(message),
          });
          window.location.assign(SIGN_IN_PATH);
        } catch {
          console.error('Tray logout-all failed');
        }
        return;
      }
      const { organizationId } = selection.action;
      if (organizationId === activeServerId()) {
        await focusMainWindow(host);
        return;
      }
      const profile = listServerProfiles().find((candidate) => candidate.id === organizationId);
      if (!profile) return;
      try {
        await focusMainWindow(host);
        await switchOrganization(profile);
      } catch {
        console.error('Tray Organization switch failed');
      }
    };
    return registerDesktopNotificationBridge({
      host,
      store,
      dispatcher,
      askReplyText: () => dialogs.askReplyText(),
      onTraySelection,
    });
  }, [router, dialogs, logout, signedIn]);

  return hostBridge() ? <ActionDialogs queue={dialogs} /> : null;
}
