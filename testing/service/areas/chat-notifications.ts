// The chat's notifications: a message tells every other member who has not muted the conversation
// (a mention or a reply to one's own message as such), a reaction tells the message's author, an
// invitation tells the person added, and reading a conversation withdraws what it raised.
import type { ChatMessage } from '../../../web/app/contracts/chat.ts';
import type { NotificationTarget } from '../../../web/app/contracts/notifications/targets.ts';
import { htmlPlainText, scanHtml } from '../../../web/app/rich-text/html-scan.ts';
import type { ServiceState } from '../state.ts';
import { notificationEmitter, type Happening } from './notification-emitter.ts';

export function mentionedIds(html: string): Set<string> {
  const ids = new Set<string>();
  scanHtml(html, {
    tag: ({ closing, attributes }) => {
      const id = attributes.get('data-id');
      if (!closing && attributes.get('data-type') === 'mention' && id) ids.add(id);
    },
  });
  return ids;
}

// Line breaks and the ends of paragraphs and list items part words; other tags do not.
export function plainText(html: string): string {
  return htmlPlainText(html, ({ name, closing }) => name === 'br' || (closing && (name === 'p' || name === 'li')));
}

export const chatTopic = (conversationId: string) => `chat:${conversationId}`;

// A group's name, else the person's.
export function titleOf(state: ServiceState, conversationId: string, senderId: string): string {
  const conversation = state.chat.store.conversationKind(conversationId);
  const sender = state.sessions.user(senderId);
  return conversation?.type !== 'direct' && conversation?.name ? conversation.name : (sender?.fullName ?? sender?.email ?? '');
}

function happening(state: ServiceState, message: ChatMessage, fields: Pick<Happening, 'kind' | 'target'> & Partial<Happening>): Happening {
  return {
    senderId: message.senderId,
    excerpt: plainText(message.content) || message.attachments[0]?.fileName || '',
    title: titleOf(state, message.conversationId, message.senderId),
    topic: chatTopic(message.conversationId),
    ...fields,
  };
}

export function messageSent(state: ServiceState, message: ChatMessage): void {
  const mentioned = mentionedIds(message.content);
  const repliedTo = message.replyToId ? state.chat.store.findMessage(message.replyToId)?.senderId : undefined;
  const { conversationId } = message;
  const messageTarget: NotificationTarget = { type: 'chat-message', conversationId, messageId: message.id };
  for (const { userId, muted } of state.chat.store.listeners(conversationId, message.senderId)) {
    if (muted) continue;
    const fields: Pick<Happening, 'kind' | 'target'> = mentioned.has(userId)
      ? { kind: 'chat.message.mentioned', target: messageTarget }
      : repliedTo === userId
        ? { kind: 'chat.thread.replied', target: messageTarget }
        : { kind: 'chat.message.received', target: { type: 'chat-conversation', conversationId } };
    notificationEmitter(state).emit(userId, happening(state, message, { ...fields, replyable: true }));
  }
}

export function reactionAdded(state: ServiceState, messageId: string, reactorId: string, emoji: string): void {
  const message = state.chat.store.findMessage(messageId);
  if (!message || message.senderId === reactorId) return;
  const listener = state.chat.store.listeners(message.conversationId, reactorId).find((candidate) => candidate.userId === message.senderId);
  if (!listener || listener.muted) return;
  notificationEmitter(state).emit(
    message.senderId,
    happening(state, message, {
      kind: 'chat.message.received',
      target: { type: 'chat-message', conversationId: message.conversationId, messageId },
      senderId: reactorId,
      excerpt: `${emoji} ${plainText(message.content)}`,
      title: titleOf(state, message.conversationId, reactorId),
    }),
  );
}

export function invited(state: ServiceState, conversationId: string, inviterId: string, inviteeIds: Iterable<string>): void {
  const conversation = state.chat.store.conversationKind(conversationId);
  if (!conversation || conversation.type === 'direct' || conversation.type === 'saved') return;
  for (const userId of inviteeIds) {
    if (userId === inviterId) continue;
    notificationEmitter(state).emit(userId, {
      kind: 'chat.group.invited',
      target: { type: 'chat-conversation', conversationId },
      senderId: inviterId,
      excerpt: conversation.name ?? '',
      title: conversation.name ?? '',
      topic: chatTopic(conversationId),
    });
  }
}

export function conversationRead(state: ServiceState, conversationId: string, userId: string): void {
  notificationEmitter(state).withdraw(userId, chatTopic(conversationId));
}
