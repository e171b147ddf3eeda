// The six chat writes that survive a lost network: each queues one operation scoped to its
// conversation, then changes the cache, and starts a delivery when the browser is online. A write
// is shown only once it is stored, so a page closed at once loses nothing it showed.
import type { QueryClient } from '@tanstack/react-query';
import type { createStore } from 'jotai';
import { uuidv7 } from 'uuidv7';
import type { ChatAttachment, ChatMessage } from '../contracts/chat';
import type { NewOperation, Outbox } from '../outbox/outbox';
import { editingMessageAtom, replyToMessageAtom } from './atoms';
import {
  bumpConversation,
  findCachedMessage,
  insertOptimisticMessage,
  patchCachedMessage,
  patchConversation,
  patchConversationLastMessageOnDelete,
  removeOptimisticMessage,
} from './cache';
import { chatKeys } from './keys';
import { buildOptimisticMessage, reactionOf, withReaction } from './message-rules';
import type { DeletePayload, EditPayload, PinPayload, ReactPayload, ReadPayload, SendPayload } from './outbox-payloads';
import { loggableError } from '../api/loggable-error';
import { withQueuedEdit } from './waiting-edits';

export interface ChatWriteContext {
  client: QueryClient;
  store: ReturnType<typeof createStore>;
  outbox: Pick<Outbox, 'enqueue' | 'runReplayAsLeader'>;
  isOnline(): boolean;
}

async function queue<Payload>(context: ChatWriteContext, operation: NewOperation<Payload>, show: () => void): Promise<void> {
  await context.outbox.enqueue(operation);
  show();
  if (!context.isOnline()) return;
  context.outbox.runReplayAsLeader(operation.userId).catch((error: unknown) => console.error('Outbox delivery failed:', loggableError(error)));
}

// Edits, deletions and reactions must not be overwritten by an older answer still on its way.
const cancelMessageFetches = (context: ChatWriteContext, conversationId: string) =>
  context.client.cancelQueries({ queryKey: chatKeys.messages(conversationId), exact: true });

export interface SendMessageArgs {
  conversationId: string;
  senderId: string;
  content: string;
  replyTo?: ChatMessage | null;
  attachments?: ChatAttachment[];
  attachmentIds?: string[];
}

export async function sendMessage(context: ChatWriteContext, args: SendMessageArgs): Promise<ChatMessage> {
  const id = uuidv7();
  const message = buildOptimisticMessage({
    tempId: id,
    conversationId: args.conversationId,
    senderId: args.senderId,
    content: args.content,
    replyTo: args.replyTo ?? null,
    attachments: args.attachments ?? [],
    status: context.isOnline() ? 'sending' : 'pending',
  });
  context.store.set(replyToMessageAtom, null);
  await queue<SendPayload>(
    context,
    {
      type: 'chat.send',
      entityId: id,
      scope: args.conversationId,
      userId: args.senderId,
      payload: { id, conversationId: args.conversationId, content: args.content, replyToId: args.replyTo?.id ?? null, attachmentIds: args.attachmentIds ?? [] },
    },
    () => {
      insertOptimisticMessage(context.client, args.conversationId, message);
      bumpConversation(context.client, args.conversationId, message);
    },
  );
  return message;
}

export interface MessageRef {
  conversationId: string;
  messageId: string;
}

export async function editMessage(context: ChatWriteContext, userId: string, args: MessageRef & { content: string }): Promise<void> {
  await cancelMessageFetches(context, args.conversationId);
  context.store.set(editingMessageAtom, null);
  await queue<EditPayload>(
    context,
    { type: 'chat.edit', entityId: args.messageId, scope: args.conversationId, userId, payload: { messageId: args.messageId, content: args.content } },
    () => patchCachedMessage(context.client, args.conversationId, args.messageId, (message) => withQueuedEdit(message, args.content)),
  );
}

export async function deleteMessage(context: ChatWriteContext, userId: string, args: MessageRef): Promise<void> {
  await cancelMessageFetches(context, args.conversationId);
  await queue<DeletePayload>(
    context,
    { type: 'chat.delete', entityId: args.messageId, scope: args.conversationId, userId, payload: { messageId: args.messageId } },
    () => {
      removeOptimisticMessage(context.client, args.conversationId, args.messageId);
      patchConversationLastMessageOnDelete(context.client, args.conversationId, args.messageId);
    },
  );
}

// Choosing the emoji the user already has takes it back.
export async function setReaction(context: ChatWriteContext, args: MessageRef & { emoji: string; userId: string }): Promise<void> {
  await cancelMessageFetches(context, args.conversationId);
  const current = findCachedMessage(context.client, args.conversationId, args.messageId);
  const expected = current ? reactionOf(current.reactions, args.userId) : null;
  const emoji = args.emoji === expected ? null : args.emoji;
  await queue<ReactPayload>(
    context,
    {
      type: 'chat.react',
      entityId: args.messageId,
      scope: args.conversationId,
      userId: args.userId,
      payload: { messageId: args.messageId, emoji, ...(expected ? { expected } : {}) },
    },
    () =>
      patchCachedMessage(context.client, args.conversationId, args.messageId, (message) => ({
        ...message,
        reactions: withReaction(message.reactions, args.userId, emoji),
      })),
  );
}

// `isPinned` is the message's state before the toggle.
export async function togglePin(context: ChatWriteContext, userId: string, args: MessageRef & { isPinned: boolean }): Promise<void> {
  const pinned = !args.isPinned;
  await queue<PinPayload>(
    context,
    { type: 'chat.pin', entityId: args.messageId, scope: args.conversationId, userId, payload: { conversationId: args.conversationId, messageId: args.messageId, pinned } },
    () => patchCachedMessage(context.client, args.conversationId, args.messageId, (message) => ({ ...message, isPinned: pinned })),
  );
  if (context.isOnline()) void context.client.invalidateQueries({ queryKey: chatKeys.pins(args.conversationId), exact: true });
}

export async function markRead(context: ChatWriteContext, userId: string, args: MessageRef): Promise<void> {
  await queue<ReadPayload>(
    context,
    { type: 'chat.read', entityId: args.conversationId, scope: args.conversationId, userId, payload: { conversationId: args.conversationId, messageId: args.messageId } },
    () => patchConversation(context.client, args.conversationId, (conversation) => ({ ...conversation, unreadCount: 0 })),
  );
}
