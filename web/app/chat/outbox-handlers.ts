// How each queued chat write reaches the service.
import type { QueryClient } from '@tanstack/react-query';
import { apiErrorProblem, apiErrorStatus } from '../api/api-errors';
import { DUPLICATE_MESSAGE_POINTER } from '../contracts/chat';
import { defaultCoalesce } from '../outbox/coalescing';
import type { OutboxOp } from '../outbox/offline-database';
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

// An edit folded into a send that was tried already may meet a service that holds the send's
// earlier text: the send remembers it, so that an answer of "exists" still delivers the edit. A
// send tried already and then deleted may be held by the service too (or land later): the two do
// not cancel out; the send goes again (taken once) and the deletion after it.
export function foldEditsIntoSend(ops: OutboxOp<SendPayload>[]): OutboxOp<SendPayload>[] {
  const send = ops.find((op) => op.type === 'chat.send');
  const kept = defaultCoalesce(ops as OutboxOp[]) as OutboxOp<SendPayload>[];
  const tried = send !== undefined && (send.attempts > 0 || send.status !== 'pending');
  const deletion = ops.findLast((op) => op.type === 'chat.delete');
  // A send the service refused was never taken: it and its deletion cancel out.
  if (send?.refused && deletion) return kept;
  if (tried && deletion) return [...kept.filter((op) => op.opId !== deletion.opId), send, deletion].sort((a, b) => a.seq - b.seq);
  const editedNow = ops.some((op) => op.type === 'chat.edit');
  if (!tried || !editedNow) return kept;
  return kept.map((op) => (op.opId === send.opId ? { ...op, payload: { ...op.payload, editedAfterTry: true } } : op));
}

export function chatOutboxHandlers(client: QueryClient): OutboxHandler<never>[] {
  const send: OutboxHandler<SendPayload> = {
    type: 'chat.send',
    payload: sendPayloadSchema,
    coalesce: foldEditsIntoSend,
    async execute({ id, conversationId, content, replyToId, attachmentIds, editedAfterTry }, signal) {
      try {
        const answer = await sendChatMessage.request(conversationId, { id, content, replyToId, attachmentIds }, undefined, signal);
        // A page opened after the message was written loaded the conversation without it.
        const cached = findCachedMessage(client, conversationId, id);
        if (cached) replaceOptimisticMessage(client, conversationId, id, withServerCopy(cached, answer));
        else insertServerMessages(client, conversationId, [answer]);
      } catch (error) {
        if (!isDuplicateSend(error)) throw error;
        // The service has the text of an earlier try; the edits folded in since still go.
        if (editedAfterTry) await editChatMessage.request(id, { content }, undefined, signal);
      }
    },
  };
  const edit: OutboxHandler<EditPayload> = {
    type: 'chat.edit',
    payload: editPayloadSchema,
    execute: async ({ messageId, content }, signal) => editChatMessage.request(messageId, { content }, undefined, signal),
  };
  const remove: OutboxHandler<DeletePayload> = {
    type: 'chat.delete',
    payload: deletePayloadSchema,
    // A repeated deletion (its first answer was lost) finds the message gone already.
    execute: ({ messageId }, signal) => removal(deleteChatMessage.request(messageId, undefined, signal)),
  };
  const react: OutboxHandler<ReactPayload> = {
    type: 'chat.react',
    payload: reactPayloadSchema,
    execute: ({ messageId, emoji, expected }, signal) =>
      emoji === null
        ? removal(removeChatReaction.request(messageId, expected ? { expected } : {}, undefined, signal))
        : setChatReaction.request(messageId, { emoji }, undefined, signal),
  };
  const pin: OutboxHandler<PinPayload> = {
    type: 'chat.pin',
    payload: pinPayloadSchema,
    execute: ({ conversationId, messageId, pinned }, signal) =>
      pinned
        ? pinChatMessage.request(conversationId, messageId, undefined, signal)
        : removal(unpinChatMessage.request(conversationId, messageId, undefined, signal)),
  };
  const read: OutboxHandler<ReadPayload> = {
    type: 'chat.read',
    payload: readPayloadSchema,
    execute: async ({ conversationId, messageId }, signal) => {
      await updateChatMembershipState.request(conversationId, { lastReadMessageId: messageId }, undefined, signal);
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
