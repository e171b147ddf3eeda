// The person's notification settings on the notification service.
import { defineEndpoint } from '../api/endpoints';
import {
  messengerLinkListSchema,
  messengerLinkTokenSchema,
  messengerLinkUpdateSchema,
  notificationPreferencesSchema,
  notificationSettingsMetadataSchema,
  notificationSettingsSchema,
} from '../contracts/notification-settings';

export const getNotificationSettingsMetadata = defineEndpoint({
  operation: 'getNotificationSettingsMetadata',
  method: 'GET',
  path: '/v1/notifications/me/adapters',
  answer: notificationSettingsMetadataSchema,
});

export const getNotificationPreferences = defineEndpoint({
  operation: 'getNotificationPreferences',
  method: 'GET',
  path: '/v1/notifications/me/preferences',
  answer: notificationPreferencesSchema,
});

export const replaceNotificationPreferences = defineEndpoint({
  operation: 'replaceNotificationPreferences',
  method: 'PUT',
  path: '/v1/notifications/me/preferences',
  body: notificationPreferencesSchema,
  answer: notificationPreferencesSchema,
});

export const getNotificationSettings = defineEndpoint({
  operation: 'getNotificationSettings',
  method: 'GET',
  path: '/v1/notifications/me/settings',
  answer: notificationSettingsSchema,
});

export const replaceNotificationSettings = defineEndpoint({
  operation: 'replaceNotificationSettings',
  method: 'PUT',
  path: '/v1/notifications/me/settings',
  body: notificationSettingsSchema,
  answer: notificationSettingsSchema,
});

export const getNotificationMessengers = defineEndpoint({
  operation: 'getNotificationMessengers',
  method: 'GET',
  path: '/v1/notifications/me/messengers',
  answer: messengerLinkListSchema,
});

export const createNotificationMessengerLinkToken = defineEndpoint({
  operation: 'createNotificationMessengerLinkToken',
  method: 'POST',
  path: '/v1/notifications/me/messengers/{messenger}/link-tokens',
  answer: messengerLinkTokenSchema,
});

export const updateNotificationMessengerLink = defineEndpoint({
  operation: 'updateNotificationMessengerLink',
  method: 'PATCH',
  path: '/v1/notifications/me/messengers/{messenger}',
  body: messengerLinkUpdateSchema,
});

export const deleteNotificationMessengerLink = defineEndpoint({
  operation: 'deleteNotificationMessengerLink',
  method: 'DELETE',
  path: '/v1/notifications/me/messengers/{messenger}',
});
