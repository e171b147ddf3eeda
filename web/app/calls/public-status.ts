// Tells the desktop's notification service window about the active call. Nothing depends on
// delivery, so a failed send (always, in a browser) is ignored.
import { hostBridge } from '../../desktop/host-bridge';
import type { PublicCallStatus } from './atoms';

export const ACTIVE_CALL_STATUS_EVENT = 'qiro:active-call-status';
const NOTIFICATION_SERVICE_WINDOW = 'notification-service';

export function checkPublicCallStatus(status: PublicCallStatus): PublicCallStatus {
  const complete = status.organizationId !== null && status.callId !== null;
  const empty = status.organizationId === null && status.callId === null;
  if (status.active !== complete || (!status.active && !empty)) throw new Error('Invalid public active Call status');
  return status;
}

export function publishCallStatus(status: PublicCallStatus): void {
  const payload = checkPublicCallStatus(status);
  const bridge = hostBridge();
  if (!bridge) return;
  bridge.invoke('plugin:event|emit_to', { target: NOTIFICATION_SERVICE_WINDOW, event: ACTIVE_CALL_STATUS_EVENT, payload }).catch(() => undefined);
}
