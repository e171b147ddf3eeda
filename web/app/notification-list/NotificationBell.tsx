// The bell of the signed-in person's user area and its popover with their recent alerts.
import { failedRead, ReadFailed, type ReadState } from '../api/read-failed';
import {
  IconAlarm,
  IconBell,
  IconBellOff,
  IconCalendarShare,
  IconInbox,
  IconMessageReply,
  IconPhoneX,
  IconUserPlus,
  type Icon,
} from '@tabler/icons-react';
import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useNavigate } from 'react-router';
import { notificationTargetRoute } from '../../notifications/navigation/notification-target-route';
import { loggableError } from '../api/loggable-error';
import { formatFaRelative } from '../format/dates';
import { Button } from '../kit/button';
import { cn } from '../kit/cn';
import { BusyIcon } from '../kit/icons/local-icons';
import { Popover, PopoverContent, PopoverTrigger } from '../kit/popover';
import { ScrollArea } from '../kit/scroll-area';
import { Tooltip, TooltipContent, TooltipTrigger } from '../kit/tooltip';
import type { NotificationScope } from '../notifications/notification-queries';
import { useNotificationScope } from '../notifications/use-notification-scope';
import { markAllAlertsReadNow, markOneAlertRead, useAlertList, useAlertSummary } from './alert-queries';
import { alertExcerpt, alertKindLabel, alertTitle, unreadBadgeText, type Alert } from './alerts';
import { notificationListMessages as text } from './messages';

const KIND_LOOKS: Record<string, { icon: Icon; colour: string }> = {
  'mail.reply.received': { icon: IconMessageReply, colour: 'text-emerald-600 bg-emerald-500/10' },
  'mail.reminder.due': { icon: IconAlarm, colour: 'text-amber-600 bg-amber-500/10' },
  'calendar.event.shared': { icon: IconCalendarShare, colour: 'text-sky-600 bg-sky-500/10' },
  'chat.group.invited': { icon: IconUserPlus, colour: 'text-violet-600 bg-violet-500/10' },
  'chat.call.missed': { icon: IconPhoneX, colour: 'text-rose-600 bg-rose-500/10' },
};
const OTHER_LOOK = { icon: IconInbox, colour: 'text-primary bg-primary/10' };

const logFailure = (error: unknown) => console.error('Failed to mark notifications read', loggableError(error));

export function NotificationBell() {
  const scope = useNotificationScope();
  if (!scope) return null;
  return <Bell scope={scope} />;
}

function Bell({ scope }: { scope: NotificationScope }) {
  const [open, setOpen] = useState(false);
  const client = useQueryClient();
  const navigate = useNavigate();
  const summary = useAlertSummary(scope);
  const list = useAlertList(scope, open);
  const unread = summary.data ?? 0;

  const choose = (alert: Alert) => {
    setOpen(false);
    if (alert.readAt === null) markOneAlertRead(client, scope, alert.id).catch(logFailure);
    if (alert.target.type === 'alert-list') return;
    const route = notificationTargetRoute(alert.target);
    if (route.ok) void navigate(route.route);
  };

  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button variant="ghost" size="icon" aria-label={text.bell} className="relative" data-slot="notification-bell">
          <IconBell aria-hidden />
          {unread > 0 && (
            <span
              className="absolute -top-0.5 -end-0.5 min-w-4 rounded-full bg-destructive px-1 text-[10px] leading-4 text-white"
              aria-label={text.unreadCount(unreadBadgeText(unread))}
              role="status"
            >
              {unreadBadgeText(unread)}
            </span>
          )}
        </Button>
      </PopoverTrigger>
      <PopoverContent
        side="left"
        align="end"
        sideOffset={4}
        dir="rtl"
        className="flex max-h-[min(38rem,var(--radix-popover-content-available-height))] w-[min(22rem,calc(100vw-1rem))] flex-col p-0"
        aria-label={text.heading}
        // "Mark all read" disables itself, which drops the focus; that is no reason to close.
        onFocusOutside={(event) => {
          const target = event.target;
          if (!(target instanceof HTMLElement) || target === document.body) event.preventDefault();
        }}
      >
        <div className="flex items-center justify-between border-b p-3">
          <h2 className="font-semibold">{text.heading}</h2>
          <Button variant="ghost" size="sm" disabled={unread === 0} onClick={() => markAllAlertsReadNow(client, scope).catch(logFailure)}>
            {text.markAll}
          </Button>
        </div>
        <ScrollArea className="min-h-0 flex-1">
          <AlertListBody alerts={list.data?.alerts} loading={list.isPending} failed={failedRead(list)} onChoose={choose} />
        </ScrollArea>
      </PopoverContent>
    </Popover>
  );
}

function AlertListBody({ alerts, loading, failed, onChoose }: { alerts: Alert[] | undefined; loading: boolean; failed: ReadState | null; onChoose: (alert: Alert) => void }) {
  if (failed) return <ReadFailed read={failed} title={text.loadFailed} />;
  if (!alerts && loading) {
    return (
      <div className="flex justify-center p-6">
        <span role="status" aria-label={text.loading} className="flex size-10 items-center justify-center rounded-full bg-muted">
          <BusyIcon className="size-5 animate-spin" />
        </span>
      </div>
    );
  }
  if (!alerts || alerts.length === 0) {
    return (
      <div className="flex flex-col items-center gap-2 p-6 text-center">
        <IconBellOff className="size-8 text-muted-foreground" aria-hidden />
        <p className="font-medium">{text.empty}</p>
        <p className="text-sm text-muted-foreground">{text.emptyLine}</p>
      </div>
    );
  }
  return (
    <ul className="flex flex-col gap-1 p-2">
      {alerts.map((alert) => (
        <li key={alert.id}>
          <AlertCard alert={alert} onChoose={() => onChoose(alert)} />
        </li>
      ))}
    </ul>
  );
}

function AlertCard({ alert, onChoose }: { alert: Alert; onChoose: () => void }) {
  const look = KIND_LOOKS[alert.kind] ?? OTHER_LOOK;
  const KindIcon = look.icon;
  const unread = alert.readAt === null;
  const excerpt = alertExcerpt(alert);
  return (
    <button
      type="button"
      onClick={onChoose}
      data-alert-id={alert.id}
      data-unread={unread || undefined}
      className={cn('flex w-full items-start gap-3 rounded-md p-2 text-start hover:bg-accent', unread && 'bg-primary/5')}
    >
      <Tooltip>
        <TooltipTrigger asChild>
          <span className={cn('flex size-8 shrink-0 items-center justify-center rounded-full', look.colour)}>
            <KindIcon className="size-4" aria-label={alertKindLabel(alert.kind)} />
          </span>
        </TooltipTrigger>
        <TooltipContent>{alertKindLabel(alert.kind)}</TooltipContent>
      </Tooltip>
      <span className="flex min-w-0 flex-1 flex-col gap-0.5">
        <span className="flex items-center gap-2">
          <span className="flex-1 truncate font-bold">{alertTitle(alert)}</span>
          <span className="shrink-0 text-xs text-muted-foreground">{formatFaRelative(alert.createdAt)}</span>
        </span>
        {excerpt && <span className="line-clamp-2 text-sm text-muted-foreground">{excerpt}</span>}
        <span className="sr-only">{unread ? text.unread : text.read}</span>
      </span>
      {unread && <span className="mt-2 size-2 shrink-0 rounded-full bg-primary" aria-hidden />}
    </button>
  );
}
