// What runs while a call is active: the room, other people's audio, the first device choices,
// the exit watcher and the dialog. Loaded on demand the first time a call becomes active.
import type { ActiveCall } from '../atoms';
import type { ExitReason } from '../room/disconnect-reason';
import { LiveRoomProvider } from '../room/LiveRoomProvider';
import { CallDialog } from './CallDialog';
import { HandsAndEmotesProvider } from './hands-and-emotes';
import { CallExitWatcher, InitialDeviceApplier, RemoteAudio } from './session-effects';

export interface CallSessionProps {
  call: ActiveCall;
  onLeave(): void;
  onExit(reason: ExitReason, neverConnected?: boolean): void;
}

export function CallSession({ call, onLeave, onExit }: CallSessionProps) {
  return (
    <LiveRoomProvider key={call.liveRoomId} credential={call.credential} mediaUrl={call.mediaUrl}>
      <RemoteAudio />
      <InitialDeviceApplier devices={call.devices} />
      <CallExitWatcher onExit={onExit} />
      <HandsAndEmotesProvider liveRoomId={call.liveRoomId}>
        <CallDialog call={call} onLeave={onLeave} />
      </HandsAndEmotesProvider>
    </LiveRoomProvider>
  );
}

export default CallSession;
