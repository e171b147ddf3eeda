// The person's notification settings as cached queries under their notification scope, and the
// writes that replace them. An answer that arrives after the scope's data was dropped (sign-out,
// another person, the organisation's runtime ended) is not written into the cache.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { reportChangeFailure } from '../api/report-change-failure';
import type { Messenger, NotificationPreferences, NotificationSettings } from '../contracts/notification-settings';
import { notificationAccountGuard, notificationQueryKeys, type NotificationScope } from '../notifications/notification-queries';
import { notificationSettingsMessages as text } from './messages';
import {
  createNotificationMessengerLinkToken,
  deleteNotificationMessengerLink,
  getNotificationMessengers,
  getNotificationPreferences,
  getNotificationSettings,
  getNotificationSettingsMetadata,
  replaceNotificationPreferences,
  replaceNotificationSettings,
  updateNotificationMessengerLink,
} from './notification-settings-endpoints';

const loadToast = { errorToast: true, errorToastMessage: text.loadFailedToast };
const NO_SCOPE = ['notifications', 'no-scope'] as const;

const keyOr = <K extends readonly unknown[]>(scope: NotificationScope | null, key: (scope: NotificationScope) => K) =>
  scope ? key(scope) : NO_SCOPE;

export function useNotificationSettingsMetadata(scope: NotificationScope | null) {
  return getNotificationSettingsMetadata.useQuery({ queryKey: keyOr(scope, notificationQueryKeys.settingsMetadata), enabled: scope !== null, meta: loadToast });
}

export function useNotificationPreferences(scope: NotificationScope | null) {
  return getNotificationPreferences.useQuery({ queryKey: keyOr(scope, notificationQueryKeys.preferences), enabled: scope !== null, meta: loadToast });
}

export function useNotificationSettings(scope: NotificationScope | null) {
  return getNotificationSettings.useQuery({ queryKey: keyOr(scope, notificationQueryKeys.settings), enabled: scope !== null, meta: loadToast });
}

export function useNotificationMessengers(scope: NotificationScope | null, refetchInterval?: number | false) {
  return getNotificationMessengers.useQuery({
    queryKey: keyOr(scope, notificationQueryKeys.messengers),
    enabled: scope !== null,
    ...(refetchInterval ? { refetchInterval } : {}),
  });
}

// A write whose answer replaces one cached record while the scope is still current.
function useGuardedReplace<T>(scope: NotificationScope | null, key: (scope: NotificationScope) => readonly unknown[], send: (value: T) => Promise<T>) {
  const client = useQueryClient();
  return useMutation({
    meta: { errorToast: true },
    mutationFn: async (value: T) => {
      if (!scope) throw new Error(text.saveFailed);
      const guard = notificationAccountGuard(client, scope);
      const answer = await send(value);
      if (guard.isCurrent()) client.setQueryData(key(scope), answer);
      return answer;
    },
    onError: (error) => reportChangeFailure(error, text.saveFailed),
  });
}

export const useReplaceNotificationPreferences = (scope: NotificationScope | null) =>
  useGuardedReplace<NotificationPreferences>(scope, notificationQueryKeys.preferences, (value) => replaceNotificationPreferences.request(value));

export const useReplaceNotificationSettings = (scope: NotificationScope | null) =>
  useGuardedReplace<NotificationSettings>(scope, notificationQueryKeys.settings, (value) => replaceNotificationSettings.request(value));

// Settled messenger writes refetch the list, unless the scope's data is gone by then.
function useMessengerWrite<V>(scope: NotificationScope | null, send: (variables: V) => Promise<unknown>) {
  const client = useQueryClient();
  return useMutation({
    // Each caller tells its own failure; the query client's toast would be a second one.
    meta: { errorToast: false },
    mutationFn: async (variables: V) => {
      if (!scope) throw new Error(text.updateFailed);
      const guard = notificationAccountGuard(client, scope);
      try {
        await send(variables);
      } finally {
        if (guard.isCurrent()) void client.invalidateQueries({ queryKey: notificationQueryKeys.messengers(scope) });
      }
    },
  });
}

export const useUpdateMessengerLink = (scope: NotificationScope | null) =>
  useMessengerWrite<{ messenger: Messenger; isEnabled: boolean }>(scope, ({ messenger, isEnabled }) =>
    updateNotificationMessengerLink.request(messenger, { isEnabled }),
  );

export const useDeleteMessengerLink = (scope: NotificationScope | null) =>
  useMessengerWrite<Messenger>(scope, (messenger) => deleteNotificationMessengerLink.request(messenger));

export const requestMessengerLinkToken = (messenger: Messenger) => createNotificationMessengerLinkToken.request(messenger);
