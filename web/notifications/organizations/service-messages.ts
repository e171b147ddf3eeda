// Messages from the main window to the hidden notification-service window.
import { IPC_EVENTS, type MainToServiceMessage } from '../../app/contracts/notifications/window-messages';
import { hostBridge } from '../../desktop/host-bridge';

export const NOTIFICATION_SERVICE_WINDOW = 'notification-service';

// Never fails towards its caller: the service window reconciles from the host on its own too.
export async function notifyNotificationService(message: MainToServiceMessage): Promise<void> {
  const bridge = hostBridge();
  if (!bridge) return;
  try {
    await bridge.emitTo(NOTIFICATION_SERVICE_WINDOW, IPC_EVENTS.mainToService, message);
  } catch (error) {
    console.error('Failed to reconcile the desktop Notification Service', error);
  }
}

// After a sign-in: the service window re-reads the organisation's profile and session. Unlike
// notifyNotificationService a failed emission rejects, so the caller can say what it was doing.
export async function announceOrganizationProfilesChanged(organizationId: string): Promise<void> {
  const bridge = hostBridge();
  if (!bridge) return;
  await bridge.emitTo(NOTIFICATION_SERVICE_WINDOW, IPC_EVENTS.mainToService, {
    version: 1,
    type: 'profiles-changed',
    organizationId,
  } satisfies MainToServiceMessage);
}
