// What an outgoing call shows while the people it rings have not come in.
import type { RingProgress } from '../ring-rules';
import type { ConnectionState } from '../room/connection-runner';

export type OutgoingCallStatus = 'connecting' | 'calling' | 'ringing' | 'answered' | 'declined' | 'unanswered';

export function outgoingCallStatus(
  state: ConnectionState['status'],
  remoteCount: number,
  outgoing: boolean,
  progress: readonly RingProgress[],
): OutgoingCallStatus | null {
  if (state === 'connecting') return 'connecting';
  if (state !== 'connected' || remoteCount > 0 || !outgoing) return null;
  const states = new Set(progress.map((entry) => entry.state));
  if (states.has('ringing')) return 'ringing';
  if (states.has('answered')) return 'answered';
  if (progress.length === 0) return 'calling';
  if (states.has('declined')) return 'declined';
  return 'unanswered';
}

export const RINGBACK_STATUSES: ReadonlySet<OutgoingCallStatus> = new Set(['calling', 'ringing', 'connecting']);
