// One notification as the service's stream delivers it.
import { z } from 'zod';
import { timestampSchema, uuidSchema } from '../identifiers';
import { notificationActionSchema } from './actions';
import { notificationPreviewSchema } from './previews';
import { notificationTargetSchema } from './targets';

export const NOTIFICATION_KINDS = [
  'mail.message.received',
  'mail.reply.received',
  'mail.reminder.due',
  'calendar.event.shared',
  'chat.message.received',
  'chat.message.mentioned',
  'chat.thread.replied',
  'chat.group.invited',
  'chat.call.rang',
  'chat.call.missed',
  'management.notice.created',
] as const;
export const notificationKindSchema = z.enum(NOTIFICATION_KINDS);
export type NotificationKind = z.output<typeof notificationKindSchema>;

export const RING_KIND = 'chat.call.rang' satisfies NotificationKind;

const deliveryFields = {
  eventId: uuidSchema,
  alertId: uuidSchema.optional(),
  occurredAt: timestampSchema,
  target: notificationTargetSchema,
  preview: notificationPreviewSchema,
  actions: z.array(notificationActionSchema).max(5),
};

// A ring carries the moment it stops ringing; no other kind may.
export const notificationDeliverySchema = z.discriminatedUnion('kind', [
  z.strictObject({ ...deliveryFields, kind: z.literal(RING_KIND), expiresAt: timestampSchema }),
  z.strictObject({ ...deliveryFields, kind: notificationKindSchema.exclude([RING_KIND]) }),
]);

export type NotificationDelivery = z.output<typeof notificationDeliverySchema>;

export function isRing(delivery: NotificationDelivery): delivery is Extract<NotificationDelivery, { kind: typeof RING_KIND }> {
  return delivery.kind === RING_KIND;
}
