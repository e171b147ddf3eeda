// The desktop tab of the notification settings. In a browser it only says where these settings
// live; inside the host it shows the desktop notification runtime's settings and organisations.
import { MonitorIcon } from 'lucide-react';
import { useDesktopNotificationRuntime } from '../../notifications/desktop-bridge/desktop-notification-runtime';
import { DesktopNotificationSection } from './DesktopNotificationSection';
import { notificationSettingsMessages as text } from './messages';

export function DesktopNotificationTab() {
  const runtime = useDesktopNotificationRuntime();
  if (runtime.environment !== 'desktop') {
    return (
      <div data-slot="desktop-notification-section" className="flex items-start gap-3 rounded-lg border bg-card p-4">
        <MonitorIcon className="mt-0.5 size-5 shrink-0 text-muted-foreground" aria-hidden="true" />
        <div className="flex flex-col gap-1">
          <h3 className="text-sm font-medium">{text.desktopOnlyHeading}</h3>
          <p className="text-sm text-muted-foreground">{text.desktopOnlyLine}</p>
        </div>
      </div>
    );
  }
  return (
    <DesktopNotificationSection
      settings={runtime.settings}
      profiles={runtime.profiles}
      connections={runtime.connections}
      loading={!runtime.hydrated}
      serviceAvailable={runtime.serviceAvailable}
      onSettingsChange={runtime.onSettingsChange}
      onOpenAlerts={runtime.onOpenAlerts}
      onReconnect={runtime.onReconnect}
    />
  );
}
