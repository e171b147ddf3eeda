// Where a connection resumes, decided at its hello from the client's cursor and the service's
// view of its log.
import { compareCursors, type NotificationCursor } from '../../app/contracts/notifications/cursors';

export interface HelloCursors {
  currentCursor: NotificationCursor;
  oldestRetainedCursor: NotificationCursor;
}

export interface ResumePosition {
  cursor: NotificationCursor;
  // What cannot be replayed is made good through the unread summaries instead.
  reconcile: boolean;
}

// The position just before the oldest retained frame: resuming there replays all of the log.
function beforeOldest(hello: HelloCursors): NotificationCursor {
  const oldest = BigInt(hello.oldestRetainedCursor);
  const before = oldest > 0n ? oldest - 1n : 0n;
  const current = BigInt(hello.currentCursor);
  return String(before < current ? before : current);
}

// `firstHello`: this client has never had a hello, so it knows no position of this log yet.
export function resumePosition(clientCursor: NotificationCursor, firstHello: boolean, hello: HelloCursors): ResumePosition {
  // A fresh client starts at the service's position; history is reconciled, not replayed.
  if (firstHello && clientCursor === '0') {
    return compareCursors(hello.currentCursor, '0') > 0
      ? { cursor: hello.currentCursor, reconcile: true }
      : { cursor: '0', reconcile: false };
  }
  // The service is behind what this client has handled: its log was reset. Everything it logged
  // since is new to the client.
  if (compareCursors(hello.currentCursor, clientCursor) < 0) return { cursor: beforeOldest(hello), reconcile: true };
  // The service no longer holds the frames right after the client's position.
  if (compareCursors(beforeOldest(hello), clientCursor) > 0) return { cursor: clientCursor, reconcile: true };
  return { cursor: clientCursor, reconcile: false };
}
