// The room's raised hands, the local toggle, and the automatic lowering when the person turns the
// microphone on (only the turn to on lowers: a hand raised while talking stays up).
import { useCallback, useEffect, useMemo, useRef } from 'react';
import type { CallParticipant, CallRoom } from '../room/call-room';
import { HAND_ATTRIBUTE, raisedHands } from './hand-rules';

export interface RaisedHands {
  raised: ReadonlySet<string>;
  raisedAt: ReadonlyMap<string, number>;
  isLocalRaised: boolean;
  toggle(): void;
}

const setHand = (room: CallRoom, value: string) => void room.setLocalAttributes({ [HAND_ATTRIBUTE]: value }).catch(() => undefined);

export function useRaisedHands(room: CallRoom, participants: readonly CallParticipant[]): RaisedHands {
  const raisedAt = useMemo(() => raisedHands(participants), [participants]);
  const raised = useMemo(() => new Set(raisedAt.keys()), [raisedAt]);
  const local = participants.find((participant) => participant.isLocal);
  const isLocalRaised = local !== undefined && raised.has(local.identity);
  const toggle = useCallback(() => setHand(room, isLocalRaised ? '' : String(Date.now())), [room, isLocalRaised]);

  const microphoneOn = local?.microphoneEnabled;
  const previousMicrophone = useRef(microphoneOn);
  useEffect(() => {
    const turnedOn = microphoneOn === true && previousMicrophone.current !== true;
    previousMicrophone.current = microphoneOn;
    if (turnedOn && isLocalRaised) setHand(room, '');
  }, [room, microphoneOn, isLocalRaised]);

  return { raised, raisedAt, isLocalRaised, toggle };
}
