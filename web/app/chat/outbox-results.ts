// What the chat cache and the person see when the outbox delivers or gives up a chat write, the
// failed mark's retry and discard, and the waiting writes shown again when a conversation loads.
import type { QueryClient } from '@tanstack/react-query';
import { apiErrorStatus } from '../api/api-errors';
import type { OutboxOp } from '../outbox/offline-database';
import type { Outbox, OutboxResult } from '../outbox/outbox';
import { patchCachedMessage, refreshPreview, removeOptimisticMessage, updateMessages } from './cache';
import { chatKeys } from './keys';
import { chatMessages } from './messages';
import { editPayloadSchema, type EditPayload, type PinPayload, type SendPayload } from './outbox-payloads';
import { readWaitingOps, waitingWritesOf, withWaitingWrites } from './shown-messages';
import { loggableError } from '../api/loggable-error';
import { afterDelivery } from './waiting-edits';

export interface ChatNotices {
  success(text: string): void;
  error(text: string): void;
}

// A failed or retried write waits for the person, not for edits on their way.
function setStatus(client: QueryClient, op: OutboxOp, status: 'failed' | 'sending'): void {
  patchCachedMessage(client, op.scope, op.entityId, ({ _edits: _queued, ...message }) => ({ ...message, _status: status }));
  if (op.type === 'chat.send') refreshPreview(client, op.scope, op.entityId);
}

// The toast names what failed.
function failureText(op: OutboxOp, error: unknown): string {
  switch (op.type) {
    case 'chat.edit':
      return chatMessages.editFailed;
    case 'chat.delete':
      return chatMessages.deleteFailed;
    case 'chat.react':
      return chatMessages.reactionFailed;
    case 'chat.pin':
      if (apiErrorStatus(error) === 403) return chatMessages.pinAdminOnly;
      return (op.payload as PinPayload).pinned ? chatMessages.pinFailed : chatMessages.unpinFailed;
    case 'chat.read':
      return chatMessages.readFailed;
    default:
      return chatMessages.deliveryFailed;
  }
}

// A send the service answered "exists" (an earlier try's answer was lost) brings no copy: until
// one comes, the message stays after the service's messages, where the service put it, rather
// than at the time it was written.
function endWait(client: QueryClient, op: OutboxOp<SendPayload | EditPayload>): void {
  const kind = op.type === 'chat.send' ? 'send' : 'edit';
  patchCachedMessage(client, op.scope, op.entityId, (message) => {
    const landed = afterDelivery(message, kind, op.payload.content);
    return kind === 'send' && message._unconfirmed ? { ...landed, _unconfirmed: true } : landed;
  });
}

const invalidate = (client: QueryClient, key: readonly unknown[]) => void client.invalidateQueries({ queryKey: key, exact: true });

// The writes on a message other than its text: their failed mark is the message's.
const MARKED_ON_MESSAGE = new Set(['chat.delete', 'chat.react', 'chat.pin']);

function clearFailedMark(client: QueryClient, op: OutboxOp): void {
  patchCachedMessage(client, op.scope, op.entityId, (message) => {
    if (message._status !== 'failed') return message;
    const { _status: _marked, ...rest } = message;
    return rest;
  });
}

export function chatOutboxListener(client: QueryClient, notices: ChatNotices): (result: OutboxResult) => void {
  return (result) => {
    const { op } = result;
    if (result.type === 'op-synced') {
      if (op.type === 'chat.send' || op.type === 'chat.edit') endWait(client, op as OutboxOp<SendPayload | EditPayload>);
      // Delivered by a later try, after it had been marked failed.
      if (op.type === 'chat.react' || op.type === 'chat.pin') clearFailedMark(client, op);
      if (op.type === 'chat.delete') removeOptimisticMessage(client, op.scope, op.entityId);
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
    notices.error(failureText(op, result.error));
  };
}

type FailedOpActions = Pick<Outbox, 'opsForEntity' | 'retryOp' | 'discardOp' | 'runReplayAsLeader'>;

const handling = new Set<string>();

// The write behind a message's failed mark: one that failed, also while a later try of it runs
// in the background.
export async function markedOp(outbox: Pick<Outbox, 'opsForEntity'>, userId: string, messageId: string): Promise<OutboxOp | null> {
  const ops = await outbox.opsForEntity(userId, messageId);
  return ops.find((op) => op.status === 'failed') ?? ops.find((op) => op.lastError !== undefined) ?? null;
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
    const op = await markedOp(outbox, userId, messageId);
    if (!op) return;
    await outbox.retryOp(op.opId);
    // A reaction, pin or deletion leaves the message itself as it was: only its mark goes.
    if (MARKED_ON_MESSAGE.has(op.type)) clearFailedMark(client, op);
    else setStatus(client, op, 'sending');
    void outbox.runReplayAsLeader(userId).catch((error: unknown) => console.error('Outbox delivery failed:', loggableError(error)));
  });
}

export function discardFailedMessage(client: QueryClient, outbox: FailedOpActions, userId: string, messageId: string): Promise<void> {
  return once(messageId, async () => {
    const op = await markedOp(outbox, userId, messageId);
    if (!op) return;
    await outbox.discardOp(op.opId);
    if (op.type === 'chat.send') {
      removeOptimisticMessage(client, op.scope, op.entityId);
      refreshPreview(client, op.scope, op.entityId);
    } else invalidate(client, chatKeys.messages(op.scope));
  });
}

// A load of a conversation's messages holds only what the service has: the failed edits,
// deletions, reactions and pins there get their mark back, with their retry and discard.
export async function markFailedWrites(client: QueryClient, outbox: Pick<Outbox, 'opsForScope'>, userId: string, conversationId: string): Promise<void> {
  for (const op of await outbox.opsForScope(userId, conversationId)) {
    if (op.status !== 'failed' || op.type === 'chat.send' || op.type === 'chat.read') continue;
    const edit = op.type === 'chat.edit' ? editPayloadSchema.safeParse(op.payload) : null;
    patchCachedMessage(client, conversationId, op.entityId, (message) => ({
      ...message,
      ...(edit?.success ? { content: edit.data.content } : {}),
      _status: 'failed',
    }));
  }
}

// A load of a conversation's messages that ran without the waiting writes (it began before the
// offline wiring loaded) gets them: every write still waiting, shown after what the service holds.
export async function showWaitingWrites(client: QueryClient, conversationId: string): Promise<void> {
  const waiting = await readWaitingOps(conversationId);
  if (!waiting) return;
  const writes = waitingWritesOf(waiting.ops);
  updateMessages(client, conversationId, (entry) => withWaitingWrites(entry, writes, waiting.userId));
}
