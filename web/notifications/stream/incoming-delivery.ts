// What a stream client hands to its owner's engine, and what it gets back.
import type { NotificationCursor } from '../../app/contracts/notifications/cursors';
import type { NotificationDelivery } from '../../app/contracts/notifications/deliveries';

export interface IncomingDelivery {
  organizationId: string;
  // The frame's cursor, echoed back as the acknowledgement (the client cursor for a live event).
  cursor: NotificationCursor;
  event: NotificationDelivery;
  // "silent": replayed from before this connection's hello, so it must not pop up.
  presentation: 'live' | 'silent';
  // Present only for a live-event frame: never stored, never acknowledged.
  delivery?: 'online-only';
}

export interface AcceptResult {
  accepted: boolean;
  duplicate: boolean;
  ackCursor: NotificationCursor;
}
