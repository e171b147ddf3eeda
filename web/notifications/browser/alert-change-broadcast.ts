// Alerts change on the service while only the leading tab hears its stream: the leader tells the
// other tabs of the same account, and every tab refetches its own bell through the same invalidation.
import type { QueryClient } from '@tanstack/react-query';
import { invalidateAlertQueries, notificationAccountGuard, type NotificationScope } from '../../app/notifications/notification-queries';
import { pageChannel, type ElectionChannel } from './election-ports';

const ALERTS_CHANGED = 'alerts-changed';

export const alertChannelName = ({ personId, organizationId }: NotificationScope) =>
  `qiro-notification-alerts:${JSON.stringify([personId, organizationId])}`;

export interface AlertChangeBroadcast {
  // Refetches this tab's alerts and has every other tab of the account do the same.
  announce(): void;
  close(): void;
}

export function openAlertChangeBroadcast(
  queryClient: QueryClient,
  scope: NotificationScope,
  channel: ElectionChannel | null = pageChannel(alertChannelName(scope)),
): AlertChangeBroadcast {
  const guard = notificationAccountGuard(queryClient, scope);
  const invalidate = () => {
    if (guard.isCurrent()) void invalidateAlertQueries(queryClient, scope).catch(() => undefined);
  };
  const unsubscribe = channel?.subscribe((message) => {
    if (typeof message === 'object' && message !== null && (message as { type?: unknown }).type === ALERTS_CHANGED) invalidate();
  });
  return {
    announce() {
      invalidate();
      try {
        channel?.postMessage({ type: ALERTS_CHANGED });
      } catch {
        // A closed channel has no tabs left to tell.
      }
    },
    close() {
      unsubscribe?.();
      try {
        channel?.close();
      } catch {
        // A channel that cannot close is gone already.
      }
    },
  };
}
