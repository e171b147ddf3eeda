// What the small view of the call shows, computed from the room; the docked card also decides
// which videos are subscribed, and the pop-out relay captures `mediaTracks`.
import { useEffect, useMemo, useRef, useState } from 'react';
import { personName, usePeopleById } from '../host/people';
import { callMessages } from '../messages';
import type { CallParticipant, CallTrack, RoomSnapshot } from '../room/call-room';
import { useRoomSnapshot } from '../room/LiveRoomProvider';
import { nextLatchedSpeaker } from '../stage/layout';
import { pickMiniFocus, type MiniFocus } from './mini-rules';

export const MINI_CAPTURED_PARTICIPANTS = 3;

export interface MiniParticipant {
  focus: MiniFocus;
  focusName: string;
  speaking: boolean;
  track: CallTrack | null;
  videoMuted: boolean;
}

export interface MiniMediaTrack {
  identity: string;
  source: 'camera' | 'screen';
  track: CallTrack;
  fit: 'cover' | 'contain';
  mirrored: boolean;
}

export interface CallMiniViewModel {
  focus: MiniFocus | null;
  focusName: string | null;
  speaking: boolean;
  track: CallTrack | null;
  videoMuted: boolean;
  overflow: number;
  presenting: boolean;
  microphoneEnabled: boolean;
  cameraEnabled: boolean;
  fit: 'cover' | 'contain';
  mirrored: boolean;
  participants: MiniParticipant[];
  mediaTracks: MiniMediaTrack[];
}

const liveCamera = (participant: CallParticipant) => participant.camera !== null && !participant.camera.muted;

export function miniViewModel(snapshot: RoomSnapshot, latchedSpeaker: string | null, nameOf: (identity: string) => string): CallMiniViewModel {
  const { participants, activeSpeakers } = snapshot;
  const speaking = new Set(activeSpeakers);
  const local = participants.find((participant) => participant.isLocal);
  const focus = pickMiniFocus(participants, latchedSpeaker);
  const focused = focus ? participants.find((participant) => participant.identity === focus.identity) : undefined;
  const track = focus?.kind === 'screen' ? (focused?.screenShare ?? null) : focus?.kind === 'camera' ? (focused?.camera ?? null) : null;
  const fit = focus?.kind === 'screen' ? 'contain' : 'cover';
  const mirrored = Boolean(focus?.isLocal && focus.kind !== 'screen');
  const others = participants.filter((participant) => !participant.isLocal && participant.identity !== focus?.identity);
  const entries = others.map<MiniParticipant>((participant) => ({
    focus: { identity: participant.identity, isLocal: false, microphoneMuted: !participant.microphoneEnabled, kind: liveCamera(participant) ? 'camera' : 'avatar' },
    focusName: nameOf(participant.identity),
    speaking: speaking.has(participant.identity),
    track: participant.camera,
    videoMuted: participant.camera?.muted ?? true,
  }));
  const mediaTracks: MiniMediaTrack[] = [
    ...(focus && track ? [{ identity: focus.identity, source: focus.kind === 'screen' ? ('screen' as const) : ('camera' as const), track, fit, mirrored } satisfies MiniMediaTrack] : []),
    ...entries
      .slice(0, MINI_CAPTURED_PARTICIPANTS)
      .filter((entry) => entry.track && !entry.videoMuted)
      .map((entry) => ({ identity: entry.focus.identity, source: 'camera' as const, track: entry.track!, fit: 'cover' as const, mirrored: false })),
  ];
  return {
    focus,
    focusName: focus ? (focus.isLocal ? callMessages.you : nameOf(focus.identity)) : null,
    speaking: focus !== null && speaking.has(focus.identity),
    track,
    videoMuted: track?.muted ?? true,
    overflow: others.length,
    presenting: Boolean(local?.screenShare && !local.screenShare.muted),
    microphoneEnabled: local?.microphoneEnabled ?? false,
    cameraEnabled: Boolean(local && liveCamera(local)),
    fit,
    mirrored,
    participants: entries,
    mediaTracks,
  };
}

function useLatchedRemoteSpeaker(snapshot: RoomSnapshot): string | null {
  const remote = new Set(snapshot.participants.filter((participant) => !participant.isLocal).map((participant) => participant.identity));
  const current = snapshot.activeSpeakers.find((identity) => remote.has(identity)) ?? null;
  const sharing = snapshot.participants.some((participant) => participant.screenShare && !participant.screenShare.muted);
  const [latched, setLatched] = useState<string | null>(null);
  const wasSharing = useRef(sharing);
  const next = nextLatchedSpeaker(latched, current, wasSharing.current && !sharing);
  useEffect(() => {
    wasSharing.current = sharing;
    if (next !== latched) setLatched(next);
  });
  return next;
}

// The docked card shows live video, so it asks only for what it shows.
function useMiniSubscriptions(enabled: boolean, snapshot: RoomSnapshot, model: CallMiniViewModel): void {
  const last = useRef(new Map<string, boolean>());
  useEffect(() => {
    if (!enabled) return;
    const wanted = new Set<CallTrack>([...(model.track ? [model.track] : []), ...model.participants.slice(0, MINI_CAPTURED_PARTICIPANTS).flatMap((entry) => (entry.track ? [entry.track] : []))]);
    for (const participant of snapshot.participants) {
      for (const track of [participant.camera, participant.screenShare]) {
        if (!track?.setSubscribed) continue;
        const want = [...wanted].some((shown) => shown.id === track.id);
        if (last.current.get(track.id) === want) continue;
        last.current.set(track.id, want);
        track.setSubscribed(want);
      }
    }
  }, [enabled, snapshot, model]);
}

export function useCallMiniViewModel({ subscribe }: { subscribe: boolean }): CallMiniViewModel {
  const snapshot = useRoomSnapshot();
  const people = usePeopleById();
  const latched = useLatchedRemoteSpeaker(snapshot);
  const model = useMemo(() => miniViewModel(snapshot, latched, (identity) => personName(people.get(identity))), [snapshot, latched, people]);
  useMiniSubscriptions(subscribe, snapshot, model);
  return model;
}
