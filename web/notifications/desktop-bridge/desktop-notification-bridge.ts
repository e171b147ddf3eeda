// The main window's side of the desktop notifications: it follows the service window's runtime
// state, answers every action request, carries out tray choices and opens alerts.
import { IPC_EVENTS, parseIpcMessage, type ServiceToMainMessage } from '../../app/contracts/notifications/window-messages';
import type { HostBridge } from '../../desktop/host-bridge';
import { NOTIFICATION_SERVICE_WINDOW } from '../organizations/service-messages';
import type { DesktopNotificationRuntimeStore } from './desktop-notification-runtime-store';
import type { MainNotificationActionDispatcher } from './main-notification-action-dispatcher';
import { listenNotificationTraySelection, type NotificationTraySelection } from './notification-tray-selection';

type ActionRequest = Extract<ServiceToMainMessage, { type: 'action' }>;

export interface BridgeRegistration {
  host: HostBridge;
  store: DesktopNotificationRuntimeStore;
  dispatcher: MainNotificationActionDispatcher;
  // Null when the person cancelled.
  askReplyText(): Promise<string | null>;
  onTraySelection(selection: NotificationTraySelection): Promise<void>;
  ids?: () => string;
}

export async function answerActionRequest(registration: BridgeRegistration, request: ActionRequest): Promise<void> {
  let result: 'handled' | 'cancelled' = 'cancelled';
  try {
    const replyText = request.action.type === 'reply' ? ((await registration.askReplyText()) ?? undefined) : undefined;
    const outcome = await registration.dispatcher.dispatch({ requestId: request.requestId, action: request.action, replyText });
    if (outcome === 'handled') result = 'handled';
  } catch (error) {
    console.error('Desktop notification action failed', error instanceof Error ? error.name : 'unknown');
  }
  try {
    await registration.store.post({ version: 1, type: 'action-result', requestId: request.requestId, result });
  } catch {
    console.error('Failed to report desktop notification action result');
  }
}

// Gives the function that takes the bridge down.
export function registerDesktopNotificationBridge(registration: BridgeRegistration): () => void {
  const { host, store } = registration;
  let takenDown = false;
  const removals: (() => void)[] = [];
  const keep = (remove: () => void) => {
    if (takenDown) remove();
    else removals.push(remove);
  };

  store.hydrate().catch(() => console.error('Failed to load desktop notification runtime'));

  void (async () => {
    const id = await host.listen(IPC_EVENTS.serviceToMain, (event) => {
      if (takenDown || event.source !== NOTIFICATION_SERVICE_WINDOW) return;
      let message: ServiceToMainMessage;
      try {
        message = parseIpcMessage('service-to-main', IPC_EVENTS.serviceToMain, event.payload);
      } catch {
        return;
      }
      if (message.type === 'runtime-state') store.acceptRuntimeState(message);
      else if (message.type === 'service-start-up-failed') store.acceptStartUpFailure(message);
      else void answerActionRequest(registration, message);
    });
    keep(() => void host.unlisten(IPC_EVENTS.serviceToMain, id).catch(() => undefined));
    if (!takenDown) await store.post({ version: 1, type: 'profiles-changed' });
  })().catch(() => console.error('Failed to register desktop notification bridge'));

  void listenNotificationTraySelection(host, (selection) => (takenDown ? undefined : registration.onTraySelection(selection)))
    .then(keep)
    .catch(() => console.error('Failed to register tray selection listener'));

  const ids = registration.ids ?? (() => crypto.randomUUID());
  keep(
    store.setOpenAlertsHandler((target) => {
      void registration.dispatcher.dispatch({ requestId: ids(), action: { type: 'open-target', target } });
    }),
  );

  return () => {
    if (takenDown) return;
    takenDown = true;
    for (const remove of removals.splice(0)) remove();
  };
}
