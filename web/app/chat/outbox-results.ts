// What the chat cache and the person see when the outbox delivers or gives up a chat write, the
// failed mark's retry and discard, and the failed sends shown again when a conversation loads.
import type { QueryClient } from '@tanstack/react-query';
import { apiErrorStatus } from '../api/api-errors';
import type { OutboxOp } from '../outbox/offline-database';
import type { Outbox, OutboxResult } from '../outbox/outbox';
import { findCachedMessage, insertOptimisticMessage, patchCachedMessage, removeOptimisticMessage } from './cache';
import { chatKeys } from './keys';
import { buildOptimisticMessage } from './message-rules';
import { chatMessages } from './messages';
import { sendPayloadSchema, type EditPayload, type PinPayload, type SendPayload } from './outbox-payloads';
import { loggableError } from '../api/loggable-error';
import { afterDelivery } from './waiting-edits';

export interface ChatNotices {
  success(text: string): void;
  error(text: string): void;
}

// A failed or retried write waits for the person, not for edits on their way.
function setStatus(client: QueryClient, op: OutboxOp, status: 'failed' | 'sending'): void {
  patchCachedMessage(client, op.scope, op.entityId, ({ _edits: _queued, ...message }) => ({ ...message, _status: status }));
}

function endWait(client: QueryClient, op: OutboxOp<SendPayload | EditPayload>): void {
  const kind = op.type === 'chat.send' ? 'send' : 'edit';
  patchCachedMessage(client, op.scope, op.entityId, (message) => afterDelivery(message, kind, op.payload.content));
}

const invalidate = (client: QueryClient, key: readonly unknown[]) => void client.invalidateQueries({ queryKey: key, exact: true });

export function chatOutboxListener(client: QueryClient, notices: ChatNotices): (result: OutboxResult) => void {
  return (result) => {
    const { op } = result;
    if (result.type === 'op-synced') {
      if (op.type === 'chat.send' || op.type === 'chat.edit') endWait(client, op as OutboxOp<SendPayload | EditPayload>);
      if (op.type === 'chat.pin') notices.success((op.payload as PinPayload).pinned ? chatMessages.pinned : chatMessages.unpinned);
      return;
    }
    switch (op.type) {
      case 'chat.send':
      case 'chat.edit':
        setStatus(client, op, 'failed');
        break;
      case 'chat.delete':
        invalidate(client, chatKeys.messages(op.scope));
        invalidate(client, chatKeys.conversations());
        break;
      case 'chat.react':
        invalidate(client, chatKeys.messages(op.scope));
        break;
      case 'chat.pin':
        invalidate(client, chatKeys.messages(op.scope));
        invalidate(client, chatKeys.pins(op.scope));
        break;
    }
    const pinRefused = op.type === 'chat.pin' && apiErrorStatus(result.error) === 403;
    notices.error(pinRefused ? chatMessages.pinAdminOnly : chatMessages.deliveryFailed);
  };
}

type FailedOpActions = Pick<Outbox, 'opsForEntity' | 'retryOp' | 'discardOp' | 'runReplayAsLeader'>;

const handling = new Set<string>();

async function firstFailed(outbox: FailedOpActions, userId: string, messageId: string): Promise<OutboxOp | null> {
  return (await outbox.opsForEntity(userId, messageId)).find((op) => op.status === 'failed') ?? null;
}

// A second click while the first is handled is ignored.
async function once(messageId: string, work: () => Promise<void>): Promise<void> {
  if (handling.has(messageId)) return;
  handling.add(messageId);
  try {
    await work();
  } finally {
    handling.delete(messageId);
  }
}

export function retryFailedMessage(client: QueryClient, outbox: FailedOpActions, userId: string, messageId: string): Promise<void> {
  return once(messageId, async () => {
    const op = await firstFailed(outbox, userId, messageId);
    if (!op) return;
    await outbox.retryOp(op.opId);
    setStatus(client, op, 'sending');
    void outbox.runReplayAsLeader(userId).catch((error: unknown) => console.error('Outbox delivery failed:', loggableError(error)));
  });
}

export function discardFailedMessage(client: QueryClient, outbox: FailedOpActions, userId: string, messageId: string): Promise<void> {
  return once(messageId, async () => {
    const op = await firstFailed(outbox, userId, messageId);
    if (!op) return;
    await outbox.discardOp(op.opId);
    if (op.type === 'chat.send') removeOptimisticMessage(client, op.scope, op.entityId);
    else invalidate(client, chatKeys.messages(op.scope));
  });
}

// A send's id is a UUID version 7, whose first 48 bits are the time it was written.
function writtenAt(id: string): Date {
  const ms = parseInt(id.replace(/-/g, '').slice(0, 12), 16);
  return Number.isFinite(ms) ? new Date(ms) : new Date();
}

// A load of a conversation's messages (after a reload, or a refetch) holds only what the service
// has; the person's failed sends there are shown again where they were written.
export async function showFailedSends(client: QueryClient, outbox: Pick<Outbox, 'opsForScope'>, userId: string, conversationId: string): Promise<void> {
  for (const op of await outbox.opsForScope(userId, conversationId)) {
    if (op.type !== 'chat.send' || op.status !== 'failed') continue;
    const payload = sendPayloadSchema.safeParse(op.payload);
    if (!payload.success) continue;
    const { id, content, replyToId } = payload.data;
    if (findCachedMessage(client, conversationId, id)) continue;
    const replyTo = replyToId ? findCachedMessage(client, conversationId, replyToId) : null;
    insertOptimisticMessage(client, conversationId, buildOptimisticMessage({ tempId: id, conversationId, senderId: userId, content, replyTo, status: 'failed' }, writtenAt(id)));
  }
}
