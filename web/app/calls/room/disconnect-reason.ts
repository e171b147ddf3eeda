// How a media-room disconnect ends the call for the host.
export type ExitReason = 'self' | 'superseded' | 'removed' | 'ended' | 'lost';

export function disconnectReasonToExit(reason: string | undefined): ExitReason {
  switch (reason) {
    case 'CLIENT_INITIATED':
      return 'self';
    case 'DUPLICATE_IDENTITY':
      return 'superseded';
    case 'PARTICIPANT_REMOVED':
      return 'removed';
    case 'ROOM_DELETED':
    case 'ROOM_CLOSED':
      return 'ended';
    default:
      return 'lost';
  }
}
