// A ring on the callee's desktop stream while it rings, gone once it stops on any device; a ring
// nobody answered stays as a missed call in the callee's bell list. A browser tab rings, and stops
// ringing, from its chat socket, so neither goes to the browser stream.
import type { ServiceState } from '../state.ts';
import type { RingNotices } from './calls.ts';
import { chatTopic, titleOf } from './chat-notifications.ts';
import { notificationEmitter } from './notification-emitter.ts';

const DESKTOP_ONLY = ['desktop-stream'];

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
        channels: DESKTOP_ONLY,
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
        channels: DESKTOP_ONLY,
      });
    },
  };
}
