// The desktop application's own notification settings: do-not-disturb, sound and the
// organisations that keep receiving in the background.
import { BellOffIcon, Volume2Icon, VolumeXIcon } from 'lucide-react';
import type { ScopedTarget } from '../contracts/notifications/targets';
import type { OrganizationConnectionState } from '../contracts/notifications/window-messages';
import type { RuntimeProfile } from '../../notifications/desktop-bridge/desktop-notification-runtime-store';
import type {
  DesktopNotificationSettings,
  DesktopNotificationSettingsRecord,
} from '../../notifications/service/desktop-notification-settings';
import { nextBackgroundSelection } from './background-organization-state';
import { BackgroundOrganizationList } from './BackgroundOrganizationList';
import { notificationSettingsMessages as text } from './messages';
import { SettingToggleTile } from './SettingToggleTile';
import { useSettingsSnapshot } from './use-settings-snapshot';

export interface DesktopNotificationSectionProps {
  settings: DesktopNotificationSettings;
  profiles: readonly RuntimeProfile[];
  connections: readonly OrganizationConnectionState[];
  loading: boolean;
  serviceAvailable: boolean | null;
  onSettingsChange(record: DesktopNotificationSettingsRecord): void;
  onOpenAlerts?: (target: ScopedTarget) => void;
  onReconnect?: (organizationId: string) => Promise<void>;
}

export function DesktopNotificationSection({ settings, onSettingsChange, ...list }: DesktopNotificationSectionProps) {
  const { record, commit } = useSettingsSnapshot(settings, onSettingsChange);
  const enabledIds = record.backgroundOrganizationIds;

  const changeBackground = (organizationId: string, on: boolean) => {
    const selection = nextBackgroundSelection(enabledIds, organizationId, on);
    if (selection) commit((target) => target.setBackgroundOrganizations(selection));
  };

  return (
    <div data-slot="desktop-notification-section" className="flex flex-col gap-4">
      <div className="grid gap-4 sm:grid-cols-2">
        <SettingToggleTile
          checked={record.desktopDnd.enabled}
          title={text.dndTitle}
          description={text.dndDescription}
          icon={<BellOffIcon />}
          switchLabel={text.dndSwitch}
          // No end time is offered here, so one left by an earlier writer must not cut this short.
          onCheckedChange={(enabled) => commit((target) => target.setDesktopDnd({ enabled, until: null }))}
        />
        <SettingToggleTile
          checked={record.soundEnabled}
          title={text.soundTitle}
          description={text.soundDescription}
          icon={record.soundEnabled ? <Volume2Icon /> : <VolumeXIcon />}
          switchLabel={text.soundSwitch}
          onCheckedChange={(enabled) => commit((target) => target.setSoundEnabled(enabled))}
        />
      </div>
      <BackgroundOrganizationList {...list} enabledIds={enabledIds} onBackgroundChange={changeBackground} />
    </div>
  );
}
