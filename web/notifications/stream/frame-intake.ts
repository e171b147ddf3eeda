// Turns one received WebSocket message into a validated server frame. A logged frame that does
// not validate but still names its place in the log (a kind a newer service adds, say) is told
// apart from plain garbage, so the client can step past it instead of failing on it for ever.
import { isNotificationCursor, type NotificationCursor } from '../../app/contracts/notifications/cursors';
import { notificationServerFrameSchema, type NotificationServerFrame } from '../../app/contracts/notifications/frames';

export type FrameIntake =
  | { kind: 'frame'; frame: NotificationServerFrame }
  | { kind: 'unreadable-logged'; type: string; cursor: NotificationCursor }
  | { kind: 'malformed' };

// Frames handled on arrival carry no cursor of the log.
const UNLOGGED_TYPES = new Set(['hello', 'pong']);

export function readNotificationFrame(data: unknown): FrameIntake {
  if (typeof data !== 'string') return { kind: 'malformed' };
  let json: unknown;
  try {
    json = JSON.parse(data);
  } catch {
    return { kind: 'malformed' };
  }
  const result = notificationServerFrameSchema.safeParse(json);
  if (result.success) return { kind: 'frame', frame: result.data };
  if (typeof json !== 'object' || json === null) return { kind: 'malformed' };
  const { type, cursor } = json as { type?: unknown; cursor?: unknown };
  if (typeof type !== 'string' || UNLOGGED_TYPES.has(type) || !isNotificationCursor(cursor)) return { kind: 'malformed' };
  return { kind: 'unreadable-logged', type: type.slice(0, 64), cursor };
}

export function parseNotificationFrame(data: unknown): NotificationServerFrame | null {
  const intake = readNotificationFrame(data);
  return intake.kind === 'frame' ? intake.frame : null;
}
