// Which channels deliver which kinds of notification: one row per kind, one column per channel
// the person may use. A change shows at once and is sent; only one change is in flight.
import { failedRead, ReadFailed } from '../api/read-failed';
import { useState } from 'react';
import type { NotificationChannel, NotificationEventKind, NotificationPolicy, NotificationPreferences } from '../contracts/notification-settings';
import { PageLoader } from '../kit/page-loader';
import { Switch } from '../kit/switch';
import { Tooltip, TooltipContent, TooltipTrigger } from '../kit/tooltip';
import type { NotificationScope } from '../notifications/notification-queries';
import { CHANNEL_TITLES, EVENT_KIND_TEXTS, EVENT_LABEL_TITLES, notificationSettingsMessages as text } from './messages';
import {
  useNotificationMessengers,
  useNotificationPreferences,
  useNotificationSettings,
  useNotificationSettingsMetadata,
  useReplaceNotificationPreferences,
} from './notification-settings-queries';
import { availablePolicy, effectiveValue, shownChannels, withValue } from './preference-rules';

export const channelTitle = (channel: NotificationChannel) => CHANNEL_TITLES[channel.id] ?? channel.label;

export function eventKindTexts(kind: NotificationEventKind): { title: string; description: string } {
  return EVENT_KIND_TEXTS[kind.id] ?? { title: EVENT_LABEL_TITLES[kind.label] ?? kind.label, description: text.otherKindDescription };
}

const cellKey = (policy: NotificationPolicy) => `${policy.eventKind}\u0000${policy.channelId}`;

export function PreferenceMatrix({ scope }: { scope: NotificationScope }) {
  const metadata = useNotificationSettingsMetadata(scope);
  const preferences = useNotificationPreferences(scope);
  const settings = useNotificationSettings(scope);
  const messengers = useNotificationMessengers(scope);
  const save = useReplaceNotificationPreferences(scope);
  const [optimistic, setOptimistic] = useState<NotificationPreferences | null>(null);
  const [busyCell, setBusyCell] = useState<string | null>(null);

  const all = [metadata, preferences, settings, messengers];
  const failed = failedRead(...all);
  if (failed) return <ReadFailed read={failed} title={text.matrixLoadFailed} className="my-6 w-auto" />;
  if (!metadata.data || !preferences.data || !settings.data || !messengers.data) return <PageLoader title={text.matrixLoading} />;

  const meta = metadata.data;
  const shown = optimistic ?? preferences.data;
  const saving = save.isPending;
  const channels = shownChannels(meta, messengers.data.items);

  const toggle = (policy: NotificationPolicy) => {
    if (saving) return;
    const next = withValue(preferences.data, policy, !effectiveValue(policy, shown), meta.policies);
    if (next === preferences.data) return;
    setOptimistic(next);
    setBusyCell(cellKey(policy));
    save.mutate(next, {
      onSettled: () => {
        setOptimistic(null);
        setBusyCell(null);
      },
    });
  };

  return (
    <div className="overflow-x-auto rounded-lg border" data-slot="notification-matrix">
      <table className="w-full text-sm">
        <thead className="bg-muted/50">
          <tr>
            <th scope="col" className="p-3 text-start font-medium">
              {text.kindColumn}
            </th>
            {channels.map((channel) => (
              <th key={channel.id} scope="col" className="p-3 text-center font-medium">
                {channelTitle(channel)}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {meta.eventKinds.map((kind) => {
            const { title, description } = eventKindTexts(kind);
            return (
              <tr key={kind.id} className="border-t" data-event-kind={kind.id}>
                <th scope="row" className="p-3 text-start font-normal">
                  <span className="block font-medium">{title}</span>
                  <span className="block text-xs text-muted-foreground">{description}</span>
                </th>
                {channels.map((channel) => {
                  const policy = availablePolicy(meta, kind.id, channel.id);
                  return (
                    <td key={channel.id} className="p-3 text-center">
                      {policy ? (
                        <PolicySwitch
                          policy={policy}
                          label={text.cellLabel(title, channelTitle(channel))}
                          checked={effectiveValue(policy, shown)}
                          saving={saving}
                          busy={busyCell === cellKey(policy)}
                          onToggle={() => toggle(policy)}
                        />
                      ) : (
                        <span aria-hidden>{text.noPolicy}</span>
                      )}
                    </td>
                  );
                })}
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}

interface PolicySwitchProps {
  policy: NotificationPolicy;
  label: string;
  checked: boolean;
  saving: boolean;
  busy: boolean;
  onToggle: () => void;
}

function PolicySwitch({ policy, label, checked, saving, busy, onToggle }: PolicySwitchProps) {
  const lockedReason = policy.mandatory ? text.mandatory : policy.personOverrideAllowed ? null : text.managed;
  const control = (
    <Switch aria-label={label} checked={checked} loading={busy} disabled={saving || lockedReason !== null} onCheckedChange={onToggle} />
  );
  if (!lockedReason) return control;
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <span className="inline-flex" tabIndex={0} aria-label={lockedReason}>
          {control}
        </span>
      </TooltipTrigger>
      <TooltipContent>{lockedReason}</TooltipContent>
    </Tooltip>
  );
}
