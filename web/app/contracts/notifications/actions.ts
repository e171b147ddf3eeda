// Actions offered with a delivery: on the stream they carry a bare target, between windows a
// target scoped to its organisation.
import { z } from 'zod';
import { uuidSchema } from '../identifiers';
import { notificationTargetSchema, scopedTargetSchema } from './targets';

export const NOTIFICATION_ACTION_TYPES = ['open-target', 'mark-read', 'reply', 'answer-ring', 'decline-ring'] as const;
export const notificationActionTypeSchema = z.enum(NOTIFICATION_ACTION_TYPES);
export type NotificationActionType = z.output<typeof notificationActionTypeSchema>;

const MARK_READ_MESSAGE = 'mark-read needs an alertId or eventId';

function actionVariants<T extends z.ZodType>(target: T) {
  return z.discriminatedUnion('type', [
    z.strictObject({ type: z.literal('open-target'), target }),
    z
      .strictObject({
        type: z.literal('mark-read'),
        target,
        alertId: uuidSchema.optional(),
        eventId: uuidSchema.optional(),
      })
      .refine((action) => action.alertId !== undefined || action.eventId !== undefined, {
        message: MARK_READ_MESSAGE,
      }),
    z.strictObject({ type: z.literal('reply'), target }),
    z.strictObject({ type: z.literal('answer-ring'), target, eventId: uuidSchema.optional() }),
    z.strictObject({ type: z.literal('decline-ring'), target, eventId: uuidSchema.optional() }),
  ]);
}

export const notificationActionSchema = actionVariants(notificationTargetSchema);
export type NotificationAction = z.output<typeof notificationActionSchema>;

export const sanitizedActionSchema = actionVariants(scopedTargetSchema);
export type SanitizedAction = z.output<typeof sanitizedActionSchema>;
