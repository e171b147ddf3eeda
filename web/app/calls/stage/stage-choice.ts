// Who takes the stage, remembered across renders: the latched speaker and the last subscriptions.
import { useEffect, useRef, useState } from 'react';
import type { CallParticipant, RoomSnapshot } from '../room/call-room';
import { nextLatchedSpeaker, pickStageIdentity, wantsSubscription, type TileLayout } from './layout';

export function screenSharer(participants: readonly CallParticipant[]): CallParticipant | null {
  return participants.find((participant) => participant.screenShare && !participant.screenShare.muted) ?? null;
}

export function useStageIdentity(snapshot: RoomSnapshot, pinnedIdentity: string | null): string | null {
  const remote = new Set(snapshot.participants.filter((participant) => !participant.isLocal).map((participant) => participant.identity));
  const current = snapshot.activeSpeakers.find((identity) => remote.has(identity)) ?? null;
  const sharer = screenSharer(snapshot.participants)?.identity ?? null;
  const focus = sharer ?? pinnedIdentity;
  const [latched, setLatched] = useState<string | null>(null);
  const previousFocus = useRef<string | null>(focus);
  const focusEnded = previousFocus.current !== null && focus === null;
  const next = nextLatchedSpeaker(latched, current, focusEnded);
  useEffect(() => {
    previousFocus.current = focus;
    if (next !== latched) setLatched(next);
  });
  return pickStageIdentity({ screenShareIdentity: sharer, pinnedIdentity, speakingIdentity: next, participantCount: snapshot.participants.length });
}

export function useSubscriptions(snapshot: RoomSnapshot, layout: TileLayout<CallParticipant>): void {
  const last = useRef(new Map<string, boolean>());
  useEffect(() => {
    const onScreen = new Set([...(layout.stage ? [layout.stage.identity] : []), ...layout.tiles.map((participant) => participant.identity)]);
    const stageScreenSharer = layout.stage?.screenShare && !layout.stage.screenShare.muted ? layout.stage.identity : null;
    for (const participant of snapshot.participants) {
      for (const track of [participant.camera, participant.screenShare]) {
        if (!track?.setSubscribed) continue;
        const wanted = wantsSubscription(participant.identity, track.source === 'camera' ? 'camera' : 'screen_share', { onScreen, stageScreenSharer });
        if (last.current.get(track.id) === wanted) continue;
        last.current.set(track.id, wanted);
        track.setSubscribed(wanted);
      }
    }
  }, [snapshot, layout]);
}
