// How each queued chat write reaches the service.
import type { QueryClient } from '@tanstack/react-query';
import { apiErrorProblem, apiErrorStatus } from '../api/api-errors';
import { DUPLICATE_MESSAGE_POINTER } from '../contracts/chat';
import type { Outbox, OutboxHandler } from '../outbox/outbox';
import { findCachedMessage, insertServerMessages, replaceOptimisticMessage } from './cache';
import {
  deleteChatMessage,
  editChatMessage,
  pinChatMessage,
  removeChatReaction,
  sendChatMessage,
  setChatReaction,
  unpinChatMessage,
  updateChatMembershipState,
} from './endpoints';
import {
  deletePayloadSchema,
  editPayloadSchema,
  pinPayloadSchema,
  reactPayloadSchema,
  readPayloadSchema,
  sendPayloadSchema,
  type DeletePayload,
  type EditPayload,
  type PinPayload,
  type ReactPayload,
  type ReadPayload,
  type SendPayload,
} from './outbox-payloads';
import { withServerCopy } from './waiting-edits';

// A repeated delivery of a send the service already has; any other conflict is a refusal.
export function isDuplicateSend(error: unknown): boolean {
  if (apiErrorStatus(error) !== 409) return false;
  const problem = apiErrorProblem(error);
  return problem?.code === 'CONFLICT' && (problem.errors ?? []).some((entry) => entry.pointer === DUPLICATE_MESSAGE_POINTER);
}

// Removing what the service does not have leaves it as the user wanted: after offline changes
// are folded together, a removal may name something that never reached the service.
async function removal(request: Promise<unknown>): Promise<void> {
  try {
    await request;
  } catch (error) {
    if (apiErrorStatus(error) !== 404) throw error;
  }
}

export function chatOutboxHandlers(client: QueryClient): OutboxHandler<never>[] {
  const send: OutboxHandler<SendPayload> = {
    type: 'chat.send',
    payload: sendPayloadSchema,
    async execute({ id, conversationId, content, replyToId, attachmentIds }) {
      try {
        const answer = await sendChatMessage.request(conversationId, { id, content, replyToId, attachmentIds });
        // A page opened after the message was written loaded the conversation without it.
        const cached = findCachedMessage(client, conversationId, id);
        if (cached) replaceOptimisticMessage(client, conversationId, id, withServerCopy(cached, answer));
        else insertServerMessages(client, conversationId, [answer]);
      } catch (error) {
        if (!isDuplicateSend(error)) throw error;
      }
    },
  };
  const edit: OutboxHandler<EditPayload> = {
    type: 'chat.edit',
    payload: editPayloadSchema,
    execute: async ({ messageId, content }) => editChatMessage.request(messageId, { content }),
  };
  const remove: OutboxHandler<DeletePayload> = {
    type: 'chat.delete',
    payload: deletePayloadSchema,
    execute: async ({ messageId }) => deleteChatMessage.request(messageId),
  };
  const react: OutboxHandler<ReactPayload> = {
    type: 'chat.react',
    payload: reactPayloadSchema,
    execute: ({ messageId, emoji, expected }) =>
      emoji === null
        ? removal(removeChatReaction.request(messageId, expected ? { expected } : {}))
        : setChatReaction.request(messageId, { emoji }),
  };
  const pin: OutboxHandler<PinPayload> = {
    type: 'chat.pin',
    payload: pinPayloadSchema,
    execute: ({ conversationId, messageId, pinned }) =>
      pinned ? pinChatMessage.request(conversationId, messageId) : removal(unpinChatMessage.request(conversationId, messageId)),
  };
  const read: OutboxHandler<ReadPayload> = {
    type: 'chat.read',
    payload: readPayloadSchema,
    execute: async ({ conversationId, messageId }) => {
      await updateChatMembershipState.request(conversationId, { lastReadMessageId: messageId });
    },
  };
  return [send, edit, remove, react, pin, read] as OutboxHandler<never>[];
}

let registered = false;

// Once per page life.
export function registerChatOutboxHandlers(client: QueryClient, target: Pick<Outbox, 'registerOutboxHandler'>): void {
  if (registered) return;
  registered = true;
  for (const handler of chatOutboxHandlers(client)) target.registerOutboxHandler(handler);
}
