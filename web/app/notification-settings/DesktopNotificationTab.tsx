// The desktop tab of the notification settings. In a browser it only says where these settings
// live; inside the host the desktop notification system's own section is mounted here.
import { isDesktopHost } from '../runtime/environment';
import { notificationSettingsMessages as text } from './messages';

export function DesktopNotificationTab() {
  return (
    <p className="text-sm text-muted-foreground" data-slot="desktop-notification-section">
      {isDesktopHost() ? text.desktopPending : text.desktopBrowserOnly}
    </p>
  );
}
