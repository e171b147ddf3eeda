// The requests the browser notification runtime makes through the page's API client.
import { z } from 'zod';
import { defineEndpoint } from '../../app/api/endpoints';
import { uuidSchema } from '../../app/contracts/identifiers';
import { alertSummarySchema, chatUnreadSummarySchema } from '../../app/contracts/notifications/summaries';

export const fetchAlertSummary = defineEndpoint({
  operation: 'getNotificationSummary',
  method: 'GET',
  path: '/v1/notifications/me/summary',
  answer: alertSummarySchema,
});

export const getChatUnreadSummary = defineEndpoint({
  operation: 'getChatUnreadSummary',
  method: 'GET',
  path: '/v1/chat/conversations/unread-summary',
  answer: chatUnreadSummarySchema,
});

export const markAlertRead = defineEndpoint({
  operation: 'updateAlert',
  method: 'PATCH',
  path: '/v1/notifications/me/alerts/{alertId}',
  body: z.strictObject({ read: z.literal(true) }),
});

const chatContent = z.string().min(1);

export const sendChatMessage = defineEndpoint({
  operation: 'sendChatMessage',
  method: 'POST',
  path: '/v1/chat/conversations/{conversationId}/messages',
  body: z.strictObject({ content: chatContent, replyToId: uuidSchema.optional(), id: uuidSchema.optional() }),
});

export const replyToChatMessage = defineEndpoint({
  operation: 'replyToChatMessage',
  method: 'POST',
  path: '/v1/chat/messages/{messageId}/replies',
  body: z.strictObject({ content: chatContent }),
});

export const answerRing = defineEndpoint({
  operation: 'joinLiveRoom',
  method: 'POST',
  path: '/v1/chat/conversations/{conversationId}/live-room',
});

export const declineRing = defineEndpoint({
  operation: 'declineRing',
  method: 'DELETE',
  path: '/v1/chat/live-rooms/{roomId}/rings/me',
});
