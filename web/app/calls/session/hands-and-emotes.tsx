// One owner per call for the raised hands and the emotes, so that the stage, the mini view and the
// pop-out window show the same hands and the same emotes (and each arrives once).
import { createContext, useContext, useMemo, type ReactNode } from 'react';
import { toast } from '../../kit/toast/toaster';
import { lowerHand } from '../endpoints';
import { useEmotes, type Emotes } from '../emotes/use-emotes';
import { HandRaiseAnnouncer } from '../hands/HandRaiseAnnouncer';
import { useRaisedHands, type RaisedHands } from '../hands/use-raised-hands';
import { personName, usePeopleById } from '../host/people';
import { callMessages } from '../messages';
import { useCallRoom, useRoomSnapshot } from '../room/LiveRoomProvider';

export interface HandsAndEmotes {
  hands: RaisedHands;
  emotes: Emotes;
  lowerHandOf(identity: string): void;
  nameFor(identity: string): string;
}

const HandsAndEmotesContext = createContext<HandsAndEmotes | null>(null);

export function useHandsAndEmotes(): HandsAndEmotes {
  const value = useContext(HandsAndEmotesContext);
  if (!value) throw new Error('useHandsAndEmotes must be used inside HandsAndEmotesProvider');
  return value;
}

export function HandsAndEmotesProvider({ liveRoomId, children }: { liveRoomId: string; children: ReactNode }) {
  const { room } = useCallRoom();
  const { participants } = useRoomSnapshot();
  const hands = useRaisedHands(room, participants);
  const emotes = useEmotes(room, participants);
  const people = usePeopleById();
  const lower = lowerHand.useMutation({ onError: () => void toast.error(callMessages.lowerHandFailed) });
  const localIdentity = participants.find((participant) => participant.isLocal)?.identity ?? null;
  const nameFor = useMemo(() => (identity: string) => personName(people.get(identity)), [people]);
  const value = useMemo<HandsAndEmotes>(
    () => ({ hands, emotes, nameFor, lowerHandOf: (userId) => lower.mutate({ liveRoomId, data: { userId } }) }),
    [hands, emotes, nameFor, lower.mutate, liveRoomId],
  );
  return (
    <HandsAndEmotesContext.Provider value={value}>
      <HandRaiseAnnouncer raised={hands.raised} nameFor={nameFor} localIdentity={localIdentity} />
      {children}
    </HandsAndEmotesContext.Provider>
  );
}
