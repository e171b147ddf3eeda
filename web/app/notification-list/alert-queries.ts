// The alert list and unread count of a notification scope, and marking alerts read: shown at
// once, put back when the service refuses, and never written once the scope's data was dropped.
import { useQuery, type QueryClient } from '@tanstack/react-query';
import { notificationAccountGuard, notificationQueryKeys, type NotificationScope } from '../notifications/notification-queries';
import { fetchAlertSummary } from '../../notifications/browser/browser-endpoints';
import { ALERT_LIST_LIMIT, getAlertList, markAlertRead, markAllAlertsRead } from './alert-endpoints';
import { alertPageOf, type AlertPage } from './alerts';
import { notificationListMessages as text } from './messages';

const NO_SCOPE = ['notifications', 'no-scope'] as const;

export function useAlertList(scope: NotificationScope | null, open: boolean) {
  return useQuery({
    queryKey: scope ? notificationQueryKeys.alertList(scope) : NO_SCOPE,
    queryFn: ({ signal }) => getAlertList.request({ limit: ALERT_LIST_LIMIT }, undefined, signal).then(alertPageOf),
    enabled: scope !== null && open,
    meta: { errorToast: true, errorToastMessage: text.loadFailed },
  });
}

export function useAlertSummary(scope: NotificationScope | null) {
  return useQuery({
    queryKey: scope ? notificationQueryKeys.alertSummary(scope) : NO_SCOPE,
    queryFn: ({ signal }) => fetchAlertSummary.request(undefined, signal).then((summary) => summary.unreadAlerts),
    enabled: scope !== null,
  });
}

type Change = (page: AlertPage | undefined, unread: number | undefined, now: string) => { page: AlertPage | undefined; unread: number | undefined };

async function markOptimistically(client: QueryClient, scope: NotificationScope, change: Change, send: () => Promise<string | null>, id?: string) {
  const guard = notificationAccountGuard(client, scope);
  if (!guard.isCurrent()) return;
  const listKey = notificationQueryKeys.alertList(scope);
  const summaryKey = notificationQueryKeys.alertSummary(scope);
  await Promise.all([client.cancelQueries({ queryKey: listKey }), client.cancelQueries({ queryKey: summaryKey })]);
  if (!guard.isCurrent()) return;
  const before = { page: client.getQueryData<AlertPage>(listKey), unread: client.getQueryData<number>(summaryKey) };
  const after = change(before.page, before.unread, new Date().toISOString());
  client.setQueryData(listKey, after.page);
  client.setQueryData(summaryKey, after.unread);
  try {
    const readAt = await send();
    if (!guard.isCurrent() || readAt === null || id === undefined) return;
    client.setQueryData<AlertPage>(listKey, (page) => page && { ...page, alerts: page.alerts.map((alert) => (alert.id === id ? { ...alert, readAt } : alert)) });
  } catch (error) {
    if (guard.isCurrent()) {
      client.setQueryData(listKey, before.page);
      client.setQueryData(summaryKey, before.unread);
    }
    throw error;
  }
}

export function markOneAlertRead(client: QueryClient, scope: NotificationScope, id: string): Promise<void> {
  const change: Change = (page, unread, now) => {
    const wasUnread = page?.alerts.some((alert) => alert.id === id && alert.readAt === null) ?? false;
    return {
      page: page && { ...page, alerts: page.alerts.map((alert) => (alert.id === id && alert.readAt === null ? { ...alert, readAt: now } : alert)) },
      unread: wasUnread && unread !== undefined ? Math.max(0, unread - 1) : unread,
    };
  };
  return markOptimistically(client, scope, change, () => markAlertRead.request(id, { read: true }).then((answer) => answer.readAt), id);
}

export function markAllAlertsReadNow(client: QueryClient, scope: NotificationScope): Promise<void> {
  const change: Change = (page, unread, now) => ({
    page: page && { ...page, alerts: page.alerts.map((alert) => (alert.readAt === null ? { ...alert, readAt: now } : alert)) },
    unread: unread === undefined ? unread : 0,
  });
  return markOptimistically(client, scope, change, () => markAllAlertsRead.request({ read: true }).then(() => null));
}
