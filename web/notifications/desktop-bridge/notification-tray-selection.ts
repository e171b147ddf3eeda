// The tray menu's choices as the shell sends them to the main window.
import type { HostBridge } from '../../desktop/host-bridge';
import { isValidOrganizationId } from '../organizations/notification-profile';

export const NOTIFICATION_TRAY_EVENT = 'qiro:notification-tray';
export const INVALID_TRAY_SELECTION_MESSAGE = 'Invalid notification tray selection';

export type NotificationTraySelection =
  | { version: 1; type: 'organization-selected'; action: { type: 'switch-organization'; organizationId: string } }
  | { version: 1; type: 'logout-all' };

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);
const hasExactly = (record: Record<string, unknown>, keys: string[]) =>
  Object.keys(record).length === keys.length && keys.every((key) => Object.hasOwn(record, key));

export function parseNotificationTraySelection(payload: unknown): NotificationTraySelection {
  if (isRecord(payload) && payload.version === 1) {
    if (payload.type === 'logout-all' && hasExactly(payload, ['version', 'type'])) return { version: 1, type: 'logout-all' };
    const action = payload.action;
    if (
      payload.type === 'organization-selected' &&
      hasExactly(payload, ['version', 'type', 'action']) &&
      isRecord(action) &&
      hasExactly(action, ['type', 'organizationId']) &&
      action.type === 'switch-organization' &&
      isValidOrganizationId(action.organizationId)
    ) {
      return { version: 1, type: 'organization-selected', action: { type: 'switch-organization', organizationId: action.organizationId } };
    }
  }
  throw new Error(INVALID_TRAY_SELECTION_MESSAGE);
}

// Only the shell's own events count: a page could emit the same name.
export async function listenNotificationTraySelection(
  host: HostBridge,
  handler: (selection: NotificationTraySelection) => Promise<void> | void,
): Promise<() => void> {
  const id = await host.listen(NOTIFICATION_TRAY_EVENT, (event) => {
    if (event.source !== null) return;
    let selection: NotificationTraySelection;
    try {
      selection = parseNotificationTraySelection(event.payload);
    } catch {
      return;
    }
    try {
      void Promise.resolve(handler(selection)).catch(() => undefined);
    } catch {
      // The handler reports its own failures.
    }
  });
  return () => void host.unlisten(NOTIFICATION_TRAY_EVENT, id).catch(() => undefined);
}
