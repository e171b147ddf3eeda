// The toast window's two channels to the service window.
import {
  IPC_EVENTS,
  InvalidNotificationIpcMessage,
  parseIpcMessage,
  type RendererToServiceMessage,
  type ServiceToRendererMessage,
} from '../../app/contracts/notifications/window-messages';
import type { HostBridge } from '../../desktop/host-bridge';

const SERVICE_WINDOW = 'notification-service';

export interface ToastChannel {
  send(message: RendererToServiceMessage): void;
  // Resolves once listening; the returned function stops it.
  listen(onMessage: (message: ServiceToRendererMessage) => void): Promise<() => void>;
}

export function createToastChannel(host: HostBridge): ToastChannel {
  const send = (message: RendererToServiceMessage) => {
    host.emitTo(SERVICE_WINDOW, IPC_EVENTS.rendererToService, message).catch(() => undefined);
  };
  return {
    send,
    async listen(onMessage) {
      const id = await host.listen(IPC_EVENTS.serviceToRenderer, (event) => {
        // Only the service window speaks to the toast window.
        if (event.source !== SERVICE_WINDOW) return;
        let message: ServiceToRendererMessage;
        try {
          message = parseIpcMessage('service-to-renderer', event.event, event.payload);
        } catch (error) {
          if (!(error instanceof InvalidNotificationIpcMessage)) throw error;
          send({ version: 1, type: 'error', code: 'unsupported-model' });
          return;
        }
        onMessage(message);
      });
      return () => void host.unlisten(IPC_EVENTS.serviceToRenderer, id).catch(() => undefined);
    },
  };
}
