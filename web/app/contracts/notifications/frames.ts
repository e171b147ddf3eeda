// Frames of the notification stream (/v1/notifications/ws), both directions. Every frame is one
// JSON text message carrying schemaVersion 1.
import { z } from 'zod';
import { uuidSchema } from '../identifiers';
import { notificationCursorSchema } from './cursors';
import { notificationDeliverySchema } from './deliveries';
import { displayTextSchema } from './text';

const schemaVersion = z.literal(1);
const nonce = displayTextSchema(128);

export const notificationServerFrameSchema = z.discriminatedUnion('type', [
  z.strictObject({
    type: z.literal('hello'),
    schemaVersion,
    currentCursor: notificationCursorSchema,
    oldestRetainedCursor: notificationCursorSchema,
  }),
  z.strictObject({ type: z.literal('event'), schemaVersion, cursor: notificationCursorSchema, event: notificationDeliverySchema }),
  z.strictObject({ type: z.literal('live-event'), schemaVersion, event: notificationDeliverySchema }),
  z.strictObject({
    type: z.literal('alert-read'),
    schemaVersion,
    cursor: notificationCursorSchema,
    alertIds: z.array(uuidSchema).min(1).max(10000),
  }),
  z.strictObject({
    type: z.literal('notifications-removed'),
    schemaVersion,
    cursor: notificationCursorSchema,
    eventIds: z.array(uuidSchema).min(1).max(10000),
  }),
  z.strictObject({ type: z.literal('resync-required'), schemaVersion }),
  z.strictObject({ type: z.literal('pong'), schemaVersion, nonce }),
]);

export type NotificationServerFrame = z.output<typeof notificationServerFrameSchema>;

export const notificationClientFrameSchema = z.discriminatedUnion('type', [
  z.strictObject({ type: z.literal('resume'), schemaVersion, cursor: notificationCursorSchema }),
  z.strictObject({ type: z.literal('ack'), schemaVersion, cursor: notificationCursorSchema }),
  z.strictObject({ type: z.literal('ping'), schemaVersion, nonce }),
]);

export type NotificationClientFrame = z.output<typeof notificationClientFrameSchema>;
