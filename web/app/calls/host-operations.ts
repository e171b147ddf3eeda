// What the desktop's notification action dispatcher may ask of the call host in this window.
import type { createStore } from 'jotai';
import { activeCallAtom, callIntentAtom, incomingRingsAtom, publicCallStatusAtom, type PublicCallStatus } from './atoms';
import { primeCallJoinGesture } from './audio/prime-gesture';
import { withoutRingsOf } from './ring-rules';

type Store = ReturnType<typeof createStore>;

export interface CallRequests {
  leave(liveRoomId: string): Promise<unknown>;
  decline(liveRoomId: string): Promise<unknown>;
}

export interface CallHostOperations {
  activeCall(): PublicCallStatus;
  leaveCall(callId: string): Promise<void>;
  answerRing(organizationId: string, ring: { liveRoomId: string; conversationId: string }): void;
  declineRing(organizationId: string, liveRoomId: string): Promise<void>;
}

export function createCallHostOperations(store: Store, requests: CallRequests): CallHostOperations {
  const dropRings = (liveRoomId: string) => store.set(incomingRingsAtom, withoutRingsOf(store.get(incomingRingsAtom), liveRoomId));
  return {
    activeCall: () => store.get(publicCallStatusAtom),
    async leaveCall(callId) {
      if (store.get(activeCallAtom)?.liveRoomId !== callId) return;
      await requests.leave(callId);
      store.set(activeCallAtom, null);
    },
    answerRing(_organizationId, ring) {
      dropRings(ring.liveRoomId);
      primeCallJoinGesture();
      store.set(callIntentAtom, { conversationId: ring.conversationId, conversationName: null, answering: true });
    },
    async declineRing(_organizationId, liveRoomId) {
      dropRings(liveRoomId);
      await requests.decline(liveRoomId);
    },
  };
}
