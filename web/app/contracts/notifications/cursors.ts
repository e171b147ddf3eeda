// Stream positions: decimal text of any length, ordered as non-negative integers.
import { z } from 'zod';

const CURSOR_PATTERN = /^(?:0|[1-9][0-9]*)$/;

export const notificationCursorSchema = z.string().regex(CURSOR_PATTERN, {
  message: 'must be a decimal monotonic cursor',
});

export type NotificationCursor = z.output<typeof notificationCursorSchema>;

export function isNotificationCursor(value: unknown): value is NotificationCursor {
  return typeof value === 'string' && CURSOR_PATTERN.test(value);
}

// Cursors outgrow both doubles and text order ("9" > "10"), so they compare as big integers.
export function compareCursors(a: NotificationCursor, b: NotificationCursor): number {
  const left = BigInt(a);
  const right = BigInt(b);
  return left < right ? -1 : left > right ? 1 : 0;
}

export function maxCursor(a: NotificationCursor, b: NotificationCursor): NotificationCursor {
  return compareCursors(a, b) >= 0 ? a : b;
}
