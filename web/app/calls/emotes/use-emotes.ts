// The room's emotes: what is on screen now, and sending one.
import { useEffect, useState, useSyncExternalStore } from 'react';
import type { CallParticipant, CallRoom } from '../room/call-room';
import { EmoteExchange } from './emote-exchange';
import { EMOTE_TOPIC, type Emote, type LiveEmote } from './emote-rules';
import { LiveEmoteList } from './live-emotes';

export interface Emotes {
  live: readonly LiveEmote[];
  send(emoji: Emote): void;
}

export function useEmotes(room: CallRoom, participants: readonly CallParticipant[]): Emotes {
  const [list] = useState(() => new LiveEmoteList());
  const [exchange] = useState(
    () =>
      new EmoteExchange({
        list,
        publish: (payload) => room.publishData(payload, { topic: EMOTE_TOPIC, reliable: false }),
        localIdentity: () => room.snapshot().participants.find((participant) => participant.isLocal)?.identity ?? '',
      }),
  );
  useEffect(() => room.onData((message) => exchange.receive(message)), [room, exchange]);
  useEffect(() => exchange.forgetAllBut(new Set(participants.map((participant) => participant.identity))), [exchange, participants]);
  useEffect(() => () => list.dispose(), [list]);
  const live = useSyncExternalStore(list.subscribe, list.entries);
  return { live, send: (emoji) => exchange.send(emoji) };
}
