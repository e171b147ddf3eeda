// The person's in-app alerts on the notification service.
import { defineEndpoint } from '../api/endpoints';
import { alertListQuerySchema, alertListSchema, alertReadAnswerSchema, alertReadSchema } from '../contracts/notification-settings';

export const ALERT_LIST_LIMIT = 50;

export const getAlertList = defineEndpoint({
  operation: 'getAlerts',
  method: 'GET',
  path: '/v1/notifications/me/alerts',
  query: alertListQuerySchema,
  answer: alertListSchema,
});

export const markAlertRead = defineEndpoint({
  operation: 'markAlertRead',
  method: 'PATCH',
  path: '/v1/notifications/me/alerts/{alertId}',
  body: alertReadSchema,
  answer: alertReadAnswerSchema,
});

export const markAllAlertsRead = defineEndpoint({
  operation: 'markAllAlertsRead',
  method: 'PATCH',
  path: '/v1/notifications/me/alerts',
  body: alertReadSchema,
});
