// A ring on the callee's notification stream while it rings, gone once it stops on any device;
// a ring nobody answered stays as a missed call in the callee's bell list.
import type { ServiceState } from '../state.ts';
import type { RingNotices } from './calls.ts';
import { chatTopic, titleOf } from './chat-notifications.ts';
import { notificationEmitter } from './notification-emitter.ts';

export function ringNotices(state: ServiceState): RingNotices {
  const audible = (conversationId: string, callerId: string, callee: string) =>
    state.chat.store.listeners(conversationId, callerId).some((listener) => listener.userId === callee && !listener.muted);
  return {
    rang(room, callee, expiresAt) {
      if (!audible(room.conversationId, room.startedBy, callee)) return;
      const title = titleOf(state, room.conversationId, room.startedBy);
      notificationEmitter(state).emit(callee, {
        kind: 'chat.call.rang',
        target: { type: 'call-room', roomId: room.id, conversationId: room.conversationId },
        senderId: room.startedBy,
        excerpt: title,
        title,
        topic: `call:${room.id}`,
        expiresAt,
      });
    },
    ended(room, callee, outcome) {
      notificationEmitter(state).withdraw(callee, `call:${room.id}`);
      if (outcome !== 'missed' || !audible(room.conversationId, room.startedBy, callee)) return;
      const title = titleOf(state, room.conversationId, room.startedBy);
      notificationEmitter(state).emit(callee, {
        kind: 'chat.call.missed',
        target: { type: 'chat-conversation', conversationId: room.conversationId },
        senderId: room.startedBy,
        excerpt: title,
        title,
        topic: chatTopic(room.conversationId),
      });
    },
  };
}
