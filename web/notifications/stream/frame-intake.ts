// Turns one received WebSocket message into a validated server frame, or null when malformed.
import { notificationServerFrameSchema, type NotificationServerFrame } from '../../app/contracts/notifications/frames';

export function parseNotificationFrame(data: unknown): NotificationServerFrame | null {
  if (typeof data !== 'string') return null;
  let json: unknown;
  try {
    json = JSON.parse(data);
  } catch {
    return null;
  }
  const result = notificationServerFrameSchema.safeParse(json);
  return result.success ? result.data : null;
}
