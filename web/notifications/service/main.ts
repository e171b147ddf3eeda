// The hidden service window's page: starts the desktop notification service and keeps its
// status where a developer looking at this window finds it.
import { hostBridge } from '../../desktop/host-bridge';
import { startNotificationService } from './notification-service-app';
import type { ServiceStatus } from './start-up-retry';

declare global {
  interface Window {
    __QIRO_NOTIFICATION_SERVICE_STATUS__?: ServiceStatus;
  }
}

const host = hostBridge();
if (host) {
  void startNotificationService({
    host,
    onStatus: (status) => {
      window.__QIRO_NOTIFICATION_SERVICE_STATUS__ = status;
      document.documentElement.dataset.serviceState = status.state;
    },
  });
}
