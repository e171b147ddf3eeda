// One organisation of the desktop: its identity, connection badge, background switch and the
// one action its state calls for.
import { LoaderCircleIcon } from 'lucide-react';
import { useRef, useState } from 'react';
import type { ScopedTarget } from '../contracts/notifications/targets';
import type { OrganizationConnectionState } from '../contracts/notifications/window-messages';
import { EntityAvatar } from '../avatars/EntityAvatar';
import { formatFaCount } from '../format/digits';
import { Alert, AlertDescription } from '../kit/alert';
import { Badge } from '../kit/badge';
import { Button } from '../kit/button';
import { Switch } from '../kit/switch';
import type { RuntimeProfile } from '../../notifications/desktop-bridge/desktop-notification-runtime-store';
import { backgroundRowAction, backgroundRowStatus, type BackgroundRowStatus } from './background-organization-state';
import { notificationSettingsMessages as text } from './messages';

export interface BackgroundOrganizationRowProps {
  profile: RuntimeProfile;
  connection: OrganizationConnectionState | undefined;
  enabled: boolean;
  limitReached: boolean;
  onOpenAlerts?: (target: ScopedTarget) => void;
  onReconnect?: (organizationId: string) => Promise<void>;
  onBackgroundChange(organizationId: string, on: boolean): void;
}

const BADGE_VARIANT: Record<BackgroundRowStatus, 'destructive' | 'default' | 'secondary'> = {
  'login-required': 'destructive',
  connected: 'default',
  connecting: 'secondary',
  disconnected: 'secondary',
  disabled: 'secondary',
};

export function BackgroundOrganizationRow({
  profile,
  connection,
  enabled,
  limitReached,
  onOpenAlerts,
  onReconnect,
  onBackgroundChange,
}: BackgroundOrganizationRowProps) {
  const { organizationId, title } = profile;
  const [reconnecting, setReconnecting] = useState(false);
  const [failed, setFailed] = useState(false);
  // A second press can arrive before the re-render that shows the first one.
  const running = useRef(false);
  const status = backgroundRowStatus({ enabled, connection, reconnecting });
  const action = backgroundRowAction(status, { canOpenAlerts: onOpenAlerts !== undefined, canReconnect: onReconnect !== undefined });
  const unread = connection?.unread ?? { messages: 0, conversations: 0 };

  const reconnect = async () => {
    if (running.current || !onReconnect) return;
    running.current = true;
    setReconnecting(true);
    setFailed(false);
    try {
      await onReconnect(organizationId);
    } catch {
      setFailed(true);
    } finally {
      running.current = false;
      setReconnecting(false);
    }
  };

  return (
    <li data-slot="background-organization-row" data-organization-id={organizationId} className="flex flex-col gap-2 px-4 py-3">
      <div className="flex flex-wrap items-center gap-3">
        <button
          type="button"
          className="flex min-w-0 flex-1 items-center gap-3 rounded-md text-start outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50 disabled:cursor-default"
          aria-label={text.openAlertsLabel(title)}
          disabled={!onOpenAlerts}
          onClick={() => onOpenAlerts?.({ organizationId, target: { type: 'alert-list' } })}
        >
          <EntityAvatar seed={organizationId} variant="bauhaus" src={profile.logoUrl} presenceMode="hidden" className="size-10" />
          <span className="flex min-w-0 flex-col">
            <span className="truncate text-sm font-medium">{title}</span>
            <span dir="auto" className="truncate text-xs text-muted-foreground">
              {profile.connectionLabel}
            </span>
            <span className="text-xs text-muted-foreground" data-slot="unread-line">
              {text.unreadLine(formatFaCount(unread.messages), formatFaCount(unread.conversations))}
            </span>
          </span>
        </button>
        <Badge
          role="status"
          aria-live="polite"
          variant={BADGE_VARIANT[status]}
          className={BADGE_VARIANT[status] === 'secondary' ? 'text-muted-foreground' : undefined}
        >
          {status === 'connecting' && <LoaderCircleIcon className="animate-spin" aria-hidden="true" />}
          {text.rowStatus[status]}
        </Badge>
        <span className="flex items-center gap-2 text-xs">
          <span aria-hidden="true">{text.backgroundSwitch}</span>
          <Switch
            checked={enabled}
            disabled={!enabled && limitReached}
            aria-label={text.backgroundSwitchLabel(title)}
            onCheckedChange={(on) => onBackgroundChange(organizationId, on)}
          />
        </span>
        {action === 'relogin' && (
          <Button size="sm" variant="outline" aria-label={text.reloginLabel(title)} onClick={() => onOpenAlerts?.({ organizationId, target: { type: 'organization-login' } })}>
            {text.relogin}
          </Button>
        )}
        {action === 'reconnect' && (
          <Button size="sm" variant="outline" aria-label={text.reconnectLabel(title)} onClick={() => void reconnect()}>
            {text.reconnect}
          </Button>
        )}
      </div>
      {enabled && failed && status !== 'connected' && (
        <Alert variant="destructive">
          <AlertDescription>{text.reconnectFailed}</AlertDescription>
        </Alert>
      )}
    </li>
  );
}
