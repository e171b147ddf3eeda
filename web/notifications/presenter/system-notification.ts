// The system notification a toast becomes when the toast window cannot be brought up.
import type { SanitizedDisplayModel } from '../../app/contracts/notifications/display-models';
import type { HostBridge } from '../../desktop/host-bridge';

export interface SystemNotificationContent {
  title: string;
  body: string;
}

export function systemNotificationContent(model: SanitizedDisplayModel): SystemNotificationContent {
  const { preview } = model;
  const body =
    preview.level === 'sender-and-preview'
      ? `${preview.senderName}: ${preview.excerpt}`
      : preview.level === 'sender-only'
        ? preview.senderName
        : preview.organizationName;
  return { title: model.organizationName, body };
}

export interface DesktopNotificationClient {
  send(content: SystemNotificationContent): Promise<void>;
}

export function showSystemNotification(client: DesktopNotificationClient) {
  return {
    show: (model: SanitizedDisplayModel) => client.send(systemNotificationContent(model)),
  };
}

export function hostNotificationClient(host: HostBridge): DesktopNotificationClient {
  return {
    async send({ title, body }) {
      await host.invoke('plugin:notification|notify', { title, body });
    },
  };
}
