// The page's cached notification data of one person in one organisation, and the guard that keeps
// late answers out once that data has been dropped.
import type { QueryClient } from '@tanstack/react-query';
import { cacheGeneration, personGeneration, raiseCacheGeneration } from '../session/person-queries';

export interface NotificationScope {
  organizationId: string;
  personId: string;
}

export const notificationQueryKeys = {
  account: ({ personId, organizationId }: NotificationScope) => ['notifications', personId, organizationId] as const,
  alertList: (scope: NotificationScope) => [...notificationQueryKeys.account(scope), 'alerts', 'list'] as const,
  alertSummary: (scope: NotificationScope) => [...notificationQueryKeys.account(scope), 'alerts', 'summary'] as const,
  chatUnreadSummary: (scope: NotificationScope) =>
    [...notificationQueryKeys.account(scope), 'reconciliation', 'chat-unread-summary'] as const,
  settingsMetadata: (scope: NotificationScope) => [...notificationQueryKeys.account(scope), 'settings-metadata'] as const,
  preferences: (scope: NotificationScope) => [...notificationQueryKeys.account(scope), 'preferences'] as const,
  settings: (scope: NotificationScope) => [...notificationQueryKeys.account(scope), 'settings'] as const,
  messengers: (scope: NotificationScope) => [...notificationQueryKeys.account(scope), 'messengers'] as const,
};

export const SCOPE_WITHOUT_PERSON = 'Notification account scope requires an authenticated Person';

// The active organisation, or the service's own address when no organisation record exists.
export function notificationScopeOf(personId: string | null | undefined, organizationId: string | null, apiBaseUrl: string): NotificationScope {
  if (!personId) throw new Error(SCOPE_WITHOUT_PERSON);
  return { personId, organizationId: organizationId ?? apiBaseUrl };
}

// A JSON array, so it never equals a person's own counter name.
const accountName = ({ personId, organizationId }: NotificationScope) => JSON.stringify([personId, organizationId]);

export async function invalidateAlertQueries(client: QueryClient, scope: NotificationScope): Promise<void> {
  await Promise.all([
    client.invalidateQueries({ queryKey: notificationQueryKeys.alertList(scope) }),
    client.invalidateQueries({ queryKey: notificationQueryKeys.alertSummary(scope) }),
  ]);
}

export function dropNotificationAccountQueries(client: QueryClient, scope: NotificationScope): void {
  raiseCacheGeneration(client, accountName(scope));
  const filters = { queryKey: notificationQueryKeys.account(scope) };
  void client.cancelQueries(filters);
  client.removeQueries(filters);
}

export interface NotificationAccountGuard {
  isCurrent(): boolean;
}

// Stays current until this person's or this account's cached notification data is dropped.
export function notificationAccountGuard(client: QueryClient, scope: NotificationScope): NotificationAccountGuard {
  const person = personGeneration(client, scope.personId);
  const account = cacheGeneration(client, accountName(scope));
  return {
    isCurrent: () => personGeneration(client, scope.personId) === person && cacheGeneration(client, accountName(scope)) === account,
  };
}
