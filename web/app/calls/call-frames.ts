// What the call frames of the chat socket do to the live-room cache and the call host's state.
// The socket has already checked every frame against its contract.
import type { QueryClient } from '@tanstack/react-query';
import type { createStore } from 'jotai';
import type { LiveRoom } from '../contracts/chat-socket';
import type { CallFrame } from '../chat/socket/frame-effects';
import { activeCallAtom, callExitNoticeAtom, incomingRingsAtom, ringProgressAtom, updateLiveRoomPresenceAtom, type CallExitNotice } from './atoms';
import { liveRoomKeys } from './keys';
import { addRing, applyRingProgress, withoutRingsOf } from './ring-rules';

type Store = ReturnType<typeof createStore>;

export type CachedLiveRoom = LiveRoom & { endedAt?: string | null };

function patchCachedRoom(client: QueryClient, liveRoomId: string, change: (room: CachedLiveRoom) => CachedLiveRoom): void {
  const found = client
    .getQueriesData<CachedLiveRoom | null>({ queryKey: liveRoomKeys.all })
    .find(([, room]) => room?.id === liveRoomId);
  if (!found) return;
  const [key, room] = found;
  if (room) client.setQueryData(key, change(room));
}

function endActiveCall(store: Store, liveRoomId: string, reason: CallExitNotice['reason']): boolean {
  const call = store.get(activeCallAtom);
  if (call?.liveRoomId !== liveRoomId) return false;
  store.set(activeCallAtom, null);
  store.set(callExitNoticeAtom, { reason, conversationId: call.conversationId, conversationName: call.conversationName });
  return true;
}

function participantGone(client: QueryClient, store: Store, liveRoomId: string, userId: string): void {
  patchCachedRoom(client, liveRoomId, (room) => ({ ...room, participantIds: room.participantIds.filter((id) => id !== userId) }));
  store.set(updateLiveRoomPresenceAtom, { type: 'leave', liveRoomId, personId: userId });
}

export function createCallFrameHandler(client: QueryClient, store: Store, userId: () => string): (frame: CallFrame) => void {
  return (frame) => {
    switch (frame.event) {
      case 'liveRoomStarted': {
        const { conversationId, liveRoom } = frame.data;
        client.setQueryData<CachedLiveRoom>(liveRoomKeys.conversation(conversationId), { ...liveRoom, endedAt: null });
        store.set(updateLiveRoomPresenceAtom, { type: 'replace', liveRoomId: liveRoom.id, conversationId, participantIds: liveRoom.participantIds });
        return;
      }
      case 'liveRoomEnded': {
        const { conversationId, liveRoomId } = frame.data;
        store.set(updateLiveRoomPresenceAtom, { type: 'end', liveRoomId });
        // A key that holds no data stays without data.
        if (conversationId !== null && client.getQueryData(liveRoomKeys.conversation(conversationId)) !== undefined) {
          client.setQueryData(liveRoomKeys.conversation(conversationId), null);
        }
        endActiveCall(store, liveRoomId, 'ended');
        store.set(incomingRingsAtom, withoutRingsOf(store.get(incomingRingsAtom), liveRoomId));
        return;
      }
      case 'liveRoomParticipantJoined': {
        const { liveRoomId, conversationId, userId: personId } = frame.data;
        patchCachedRoom(client, liveRoomId, (room) =>
          room.participantIds.includes(personId) ? room : { ...room, participantIds: [...room.participantIds, personId] },
        );
        store.set(updateLiveRoomPresenceAtom, { type: 'join', liveRoomId, conversationId, personId });
        return;
      }
      case 'liveRoomParticipantLeft':
        return participantGone(client, store, frame.data.liveRoomId, frame.data.userId);
      case 'liveRoomParticipantRemoved': {
        const { liveRoomId, userId: personId } = frame.data;
        participantGone(client, store, liveRoomId, personId);
        if (personId !== userId()) return;
        if (!endActiveCall(store, liveRoomId, 'removed')) store.set(callExitNoticeAtom, { reason: 'removed', conversationId: null, conversationName: null });
        return;
      }
      case 'liveRoomSuperseded':
        endActiveCall(store, frame.data.liveRoomId, 'superseded');
        return;
      case 'ringStarted': {
        const { liveRoomId, conversationId, fromUserId, expiresAt } = frame.data;
        store.set(incomingRingsAtom, addRing(store.get(incomingRingsAtom), { liveRoomId, conversationId, fromUserId, expiresAt }));
        return;
      }
      case 'ringCancelled':
        store.set(incomingRingsAtom, withoutRingsOf(store.get(incomingRingsAtom), frame.data.liveRoomId));
        return;
      case 'ringProgress': {
        const current = store.get(ringProgressAtom);
        const next = applyRingProgress(current, frame.data);
        if (next !== current) store.set(ringProgressAtom, next);
        return;
      }
      case 'liveRoomParticipantMuted':
        // The socket's own handler tells the person; the media service does the muting.
        return;
    }
  };
}
