// The user menu's mute switch: the service's do-not-disturb flag, flipped at once and sent as
// part of the whole settings record.
import { useState } from 'react';
import { DropdownMenuItem } from '../kit/dropdown-menu';
import { Switch } from '../kit/switch';
import { useNotificationScope } from '../notifications/use-notification-scope';
import { notificationSettingsMessages as text } from './messages';
import { useNotificationSettings, useReplaceNotificationSettings } from './notification-settings-queries';

export function MuteNotificationsMenuItem() {
  const scope = useNotificationScope();
  const settings = useNotificationSettings(scope);
  const save = useReplaceNotificationSettings(scope);
  const [optimistic, setOptimistic] = useState<boolean | null>(null);
  const muted = optimistic ?? settings.data?.dndEnabled ?? false;
  const disabled = !settings.data || save.isPending;

  const flip = () => {
    if (!settings.data || save.isPending) return;
    const next = !settings.data.dndEnabled;
    setOptimistic(next);
    save.mutate({ ...settings.data, dndEnabled: next }, { onSettled: () => setOptimistic(null) });
  };

  return (
    <DropdownMenuItem
      disabled={disabled}
      className="justify-between"
      onSelect={(event) => {
        event.preventDefault();
        flip();
      }}
    >
      <span>{text.mute}</span>
      <Switch checked={muted} disabled={disabled} aria-label={text.mute} tabIndex={-1} />
    </DropdownMenuItem>
  );
}
