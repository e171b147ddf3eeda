// What a notification points at, as the service's notification area sends it.
import { z } from 'zod';
import { uuidSchema } from '../identifiers';
import { calendarDateSchema, organizationIdSchema } from './text';

export const notificationTargetSchema = z.discriminatedUnion('type', [
  z.strictObject({ type: z.literal('mail-message'), messageId: uuidSchema }),
  z.strictObject({ type: z.literal('calendar-event'), eventId: uuidSchema, date: calendarDateSchema }),
  z.strictObject({ type: z.literal('calendar-date'), date: calendarDateSchema }),
  z.strictObject({ type: z.literal('chat-conversation'), conversationId: uuidSchema }),
  z.strictObject({ type: z.literal('chat-message'), conversationId: uuidSchema, messageId: uuidSchema }),
  z.strictObject({
    type: z.literal('chat-thread'),
    conversationId: uuidSchema,
    messageId: uuidSchema,
    threadRootId: uuidSchema,
  }),
  z.strictObject({ type: z.literal('call-room'), roomId: uuidSchema, conversationId: uuidSchema.optional() }),
  z.strictObject({ type: z.literal('alert-list') }),
  z.strictObject({ type: z.literal('organization-login') }),
]);

export type NotificationTarget = z.output<typeof notificationTargetSchema>;

// A target bound to the organisation it belongs to.
export const scopedTargetSchema = z.strictObject({
  organizationId: organizationIdSchema,
  target: notificationTargetSchema,
});

export type ScopedTarget = z.output<typeof scopedTargetSchema>;
