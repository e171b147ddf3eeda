// The session's invisible parts: other people's audio, the first device choices, and the exit.
import { useEffect, useRef } from 'react';
import { toast } from '../../kit/toast/toaster';
import type { DeviceChoices } from '../atoms';
import { callMessages } from '../messages';
import type { CallTrack } from '../room/call-room';
import { switchDeviceWithFallback } from '../room/device-switch';
import type { ExitReason } from '../room/disconnect-reason';
import { useCallRoom, useRoomSnapshot } from '../room/LiveRoomProvider';
import { canChooseAudioOutput } from './use-media-device-list';

function RemoteAudioTrack({ track }: { track: CallTrack }) {
  const element = useRef<HTMLAudioElement>(null);
  useEffect(() => {
    const audio = element.current;
    if (!audio) return;
    track.attach(audio);
    return () => track.detach(audio);
  }, [track]);
  return <audio ref={element} autoPlay hidden />;
}

export function RemoteAudio() {
  const { participants } = useRoomSnapshot();
  return (
    <>
      {participants.flatMap((participant) => (participant.isLocal ? [] : participant.audio)).map((track) => (
        <RemoteAudioTrack key={track.id} track={track} />
      ))}
    </>
  );
}

export function InitialDeviceApplier({ devices }: { devices: DeviceChoices }) {
  const { room, state } = useCallRoom();
  const applied = useRef(false);
  useEffect(() => {
    if (state.status !== 'connected' || applied.current) return;
    applied.current = true;
    void (async () => {
      const wanted: [Parameters<typeof switchDeviceWithFallback>[1], string | undefined][] = [
        ['audioinput', devices.audioDeviceId],
        ['videoinput', devices.videoDeviceId],
        ['audiooutput', canChooseAudioOutput() ? devices.audioOutputDeviceId : undefined],
      ];
      let failed = false;
      for (const [kind, id] of wanted) {
        if (!id) continue;
        await switchDeviceWithFallback(room, kind, id).catch(() => void (failed = true));
      }
      if (failed) toast.error(callMessages.deviceChangeFailed);
      try {
        await room.setMicrophoneEnabled(devices.microphoneEnabled);
        await room.setCameraEnabled(devices.cameraEnabled);
      } catch {
        toast.error(callMessages.mediaStartFailed);
      }
    })();
  }, [state.status, room, devices]);
  return null;
}

// A room that never connected is told apart: the service still counts its person in the call.
export function CallExitWatcher({ onExit }: { onExit(reason: ExitReason, neverConnected?: boolean): void }) {
  const { state } = useCallRoom();
  const latest = useRef(onExit);
  latest.current = onExit;
  useEffect(() => {
    if (state.status === 'closed') latest.current(state.reason);
    else if (state.status === 'failed') latest.current('lost', true);
  }, [state]);
  return null;
}
