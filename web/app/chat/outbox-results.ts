// What the chat cache and the person see when the outbox delivers or gives up a chat write, and
// the failed mark's retry and discard.
import type { QueryClient } from '@tanstack/react-query';
import { apiErrorStatus } from '../api/api-errors';
import type { OutboxOp } from '../outbox/offline-database';
import type { Outbox, OutboxResult } from '../outbox/outbox';
import { patchCachedMessage, removeOptimisticMessage } from './cache';
import { chatKeys } from './keys';
import { chatMessages } from './messages';
import type { EditPayload, PinPayload, SendPayload } from './outbox-handlers';
import { loggableError } from '../api/loggable-error';

export interface ChatNotices {
  success(text: string): void;
  error(text: string): void;
}

function setStatus(client: QueryClient, op: OutboxOp, status: 'failed' | 'sending'): void {
  patchCachedMessage(client, op.scope, op.entityId, (message) => ({ ...message, _status: status }));
}

// The delivered text ends the wait only while it is the text shown: a later edit of the message
// still on its way keeps its mark until it lands.
function endWait(client: QueryClient, op: OutboxOp): void {
  const delivered = (op.payload as Partial<SendPayload | EditPayload>).content;
  patchCachedMessage(client, op.scope, op.entityId, (message) => {
    if (delivered !== undefined && delivered !== message.content) return message;
    const { _status: _previous, _unconfirmed: _taken, ...rest } = message;
    return rest;
  });
}

const invalidate = (client: QueryClient, key: readonly unknown[]) => void client.invalidateQueries({ queryKey: key, exact: true });

export function chatOutboxListener(client: QueryClient, notices: ChatNotices): (result: OutboxResult) => void {
  return (result) => {
    const { op } = result;
    if (result.type === 'op-synced') {
      if (op.type === 'chat.send' || op.type === 'chat.edit') endWait(client, op);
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
