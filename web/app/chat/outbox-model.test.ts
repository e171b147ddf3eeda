// @vitest-environment node
// Random writes, answers and faults on the real outbox, the chat's own writes and handlers, with
// a small service in memory: at every step nothing shown is unstored, a held conversation holds
// no other, and at the end the service holds what the person last chose, with nothing discarded
// delivered and no folded edit lost to an answer of "exists".
import 'fake-indexeddb/auto';
import { AxiosError, AxiosHeaders } from 'axios';
import { createStore } from 'jotai';
import fc from 'fast-check';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DUPLICATE_MESSAGE_POINTER, type ChatMessage } from '../contracts/chat';
import { openOfflineDatabase } from '../outbox/offline-database';
import { createOutbox, type NewOperation, type Outbox } from '../outbox/outbox';
import { flattenMessages, type MessagesEntry } from './cache';
import { deleteChatMessage, editChatMessage, removeChatReaction, sendChatMessage, setChatReaction } from './endpoints';
import { chatKeys } from './keys';
import { chatOutboxHandlers } from './outbox-handlers';
import { chatOutboxListener, discardFailedMessage, retryFailedMessage } from './outbox-results';
import { deleteMessage, editMessage, sendMessage, setReaction, type ChatWriteContext } from './outbox-writes';
import { chatClient, conversation, ME, message, messagesEntry } from './test-fixtures';

afterEach(() => vi.restoreAllMocks());

const SCOPES = ['00000000-0000-4000-8000-0000000000a1', '00000000-0000-4000-8000-0000000000a2', '00000000-0000-4000-8000-0000000000a3'];
type Fault = 'answer' | 'lost' | 'hold' | 'refuse' | 'expired' | 'timeout' | 'unavailable';

function httpError(status: number | null, data: object = {}): AxiosError {
  const config = { headers: new AxiosHeaders() };
  const response = status === null ? undefined : { status, statusText: '', headers: {}, config, data };
  return new AxiosError('failed', 'ERR', config, null, response);
}

const STATUS: Record<Exclude<Fault, 'answer' | 'lost' | 'hold'>, number> = { refuse: 403, expired: 401, timeout: 408, unavailable: 503 };

type Action =
  | { kind: 'send'; scope: number }
  | { kind: 'edit'; pick: number }
  | { kind: 'delete'; pick: number }
  | { kind: 'react'; pick: number; emoji: string }
  | { kind: 'fault'; fault: Fault }
  | { kind: 'deliver' }
  | { kind: 'release' }
  | { kind: 'retry'; pick: number }
  | { kind: 'discard'; pick: number }
  | { kind: 'reload' }
  | { kind: 'later' };

const actionArb: fc.Arbitrary<Action> = fc.oneof(
  fc.record({ kind: fc.constant('send' as const), scope: fc.nat(SCOPES.length - 1) }),
  fc.record({ kind: fc.constant('edit' as const), pick: fc.nat() }),
  fc.record({ kind: fc.constant('delete' as const), pick: fc.nat() }),
  fc.record({ kind: fc.constant('react' as const), pick: fc.nat(), emoji: fc.constantFrom('👍', '🔥') }),
  fc.record({ kind: fc.constant('fault' as const), fault: fc.constantFrom<Fault>('answer', 'lost', 'hold', 'refuse', 'expired', 'timeout', 'unavailable') }),
  fc.constant({ kind: 'deliver' as const }),
  fc.constant({ kind: 'release' as const }),
  fc.record({ kind: fc.constant('retry' as const), pick: fc.nat() }),
  fc.record({ kind: fc.constant('discard' as const), pick: fc.nat() }),
  fc.constant({ kind: 'reload' as const }),
  fc.constant({ kind: 'later' as const }),
);

interface Held {
  scope: string;
  go(): void;
  aborted: boolean;
}

async function until(check: () => Promise<boolean>, what: string): Promise<void> {
  for (let round = 0; round < 400; round += 1) {
    if (await check()) return;
    await new Promise((resolve) => setTimeout(resolve, 2));
  }
  throw new Error(`never came: ${what}`);
}

async function runModel(actions: Action[]): Promise<void> {
  const db = openOfflineDatabase(`qiro-offline-model-${Math.random()}`);
  let clock = 1_000_000;
  const deps = { database: () => db, now: () => clock, locks: () => undefined };
  const client = chatClient(
    SCOPES.map((id) => conversation(id)),
    Object.fromEntries(SCOPES.map((id) => [id, messagesEntry([message(`seed-${id}`, 1, { conversationId: id })])])),
  );
  const store = createStore();

  // The service: what it holds, and the faults waiting for the next requests.
  const held = new Map<string, { content: string; deleted: boolean }>();
  const faults: Fault[] = [];
  const holds: Held[] = [];
  const discardedSends = new Set<string>();
  const applied: string[] = [];
  const deliveries: Promise<unknown>[] = [];

  function serve<T>(scope: string, apply: () => T, signal?: AbortSignal): Promise<T> {
    const fault = faults.shift() ?? 'answer';
    const cancellable = <V>(promise: Promise<V>) => Object.assign(promise, { cancel: () => undefined });
    if (fault === 'hold') {
      return cancellable(
        new Promise<T>((resolve, reject) => {
          const entry: Held = { scope, aborted: false, go: () => (entry.aborted ? reject(httpError(null)) : resolve(apply())) };
          signal?.addEventListener('abort', () => {
            entry.aborted = true;
            reject(new Error('aborted'));
          });
          holds.push(entry);
        }),
      );
    }
    if (fault === 'answer') return cancellable(Promise.resolve().then(apply));
    if (fault === 'lost')
      return cancellable(
        Promise.resolve().then(() => {
          apply();
          throw httpError(null);
        }),
      );
    return cancellable(Promise.reject(httpError(STATUS[fault])));
  }

  const liveMessage = (id: string) => {
    const record = held.get(id);
    if (!record || record.deleted) throw httpError(404);
    return record;
  };
  vi.spyOn(sendChatMessage, 'request').mockImplementation(((conversationId: string, body: { id: string; content: string }, _options: unknown, signal?: AbortSignal) =>
    serve(
      conversationId,
      () => {
        if (held.has(body.id)) throw httpError(409, { type: 'about:blank', title: 'Conflict', status: 409, code: 'CONFLICT', errors: [{ pointer: DUPLICATE_MESSAGE_POINTER, detail: 'exists' }] });
        if (discardedSends.has(body.id)) applied.push(body.id);
        held.set(body.id, { content: body.content, deleted: false });
        return message(body.id, 2, { conversationId, content: body.content });
      },
      signal,
    )) as never);
  const scopeOf = (messageId: string) => wanted.get(messageId)?.scope ?? 'message';
  vi.spyOn(editChatMessage, 'request').mockImplementation(((messageId: string, body: { content: string }, _options: unknown, signal?: AbortSignal) =>
    serve(scopeOf(messageId), () => void (liveMessage(messageId).content = body.content), signal)) as never);
  vi.spyOn(deleteChatMessage, 'request').mockImplementation(((messageId: string, _options: unknown, signal?: AbortSignal) =>
    serve(scopeOf(messageId), () => void (liveMessage(messageId).deleted = true), signal)) as never);
  vi.spyOn(setChatReaction, 'request').mockImplementation(((messageId: string, _body: unknown, _options: unknown, signal?: AbortSignal) =>
    serve(scopeOf(messageId), () => void liveMessage(messageId), signal)) as never);
  vi.spyOn(removeChatReaction, 'request').mockImplementation(((messageId: string, _query: unknown, _options: unknown, signal?: AbortSignal) =>
    serve(scopeOf(messageId), () => void liveMessage(messageId), signal)) as never);
  for (const scope of SCOPES) held.set(`seed-${scope}`, { content: 'seed', deleted: false });

  // The person's expectations: the last text chosen for each message.
  const wanted = new Map<string, { scope: string; content: string; deleted: boolean; touchedByDiscard: boolean }>();
  for (const scope of SCOPES) wanted.set(`seed-${scope}`, { scope, content: 'seed', deleted: false, touchedByDiscard: false });

  let outbox = createOutbox(deps);
  const stored = new Set<string>();
  const wire = () => {
    for (const handler of chatOutboxHandlers(client)) outbox.registerOutboxHandler(handler);
    outbox.setOutboxListener(chatOutboxListener(client, { success: () => undefined, error: () => undefined }));
  };
  wire();
  const context = (): ChatWriteContext => ({
    client,
    store,
    isOnline: () => true,
    outbox: {
      enqueue: (async (operation: NewOperation) => {
        const op = await outbox.enqueue(operation);
        stored.add(`${op.type}:${op.entityId}:${JSON.stringify(op.payload)}`);
        return op;
      }) as Outbox['enqueue'],
      // Deliveries run only when the model says so.
      runReplayAsLeader: async () => undefined,
    },
  });

  // Nothing shown as written before it is stored.
  const unsubscribe = client.getQueryCache().subscribe((event) => {
    const key = event.query.queryKey;
    const scope = SCOPES.find((id) => JSON.stringify(key) === JSON.stringify(chatKeys.messages(id)));
    if (!scope || event.type !== 'updated') return;
    for (const shown of flattenMessages(client.getQueryData<MessagesEntry>(key))) {
      if (shown._status !== 'sending' && shown._status !== 'pending') continue;
      const written = [...stored].some((entry) => entry.includes(`:${shown.id}:`));
      if (!written) throw new Error(`shown before it was stored: ${shown.id}`);
    }
  });
  const shownMessages = (): ChatMessage[] => SCOPES.flatMap((scope) => flattenMessages(client.getQueryData<MessagesEntry>(chatKeys.messages(scope))));
  // The person's own newest first, the earlier messages after them.
  const seeded = (item: ChatMessage) => (item.id.startsWith('seed-') ? 1 : 0);
  const pickMessage = (pick: number): ChatMessage | undefined => {
    const messages = shownMessages().sort((a, b) => seeded(a) - seeded(b) || b.id.localeCompare(a.id));
    return messages[pick % Math.max(1, messages.length)];
  };

  // Every conversation without a held request has nothing due left at its head.
  async function othersWentOn(): Promise<boolean> {
    const blocked = new Set(holds.filter((hold) => !hold.aborted).map((hold) => hold.scope));
    const rows = await db.outbox.toArray();
    for (const scope of SCOPES) {
      if (blocked.has(scope) || blocked.has('message')) continue;
      const head = rows.filter((row) => row.scope === scope && !row.refused).sort((a, b) => a.seq - b.seq)[0];
      if (head && (head.status === 'inflight' || head.nextAttemptAt <= clock)) return false;
    }
    return true;
  }

  try {
    for (const action of actions) {
      switch (action.kind) {
        case 'send': {
          const scope = SCOPES[action.scope]!;
          const sent = await sendMessage(context(), { conversationId: scope, senderId: ME, content: `text ${wanted.size}` });
          wanted.set(sent.id, { scope, content: sent.content, deleted: false, touchedByDiscard: false });
          break;
        }
        case 'edit': {
          const target = pickMessage(action.pick);
          if (!target || !wanted.has(target.id)) break;
          const content = `edit ${Math.random().toString(36).slice(2, 8)}`;
          await editMessage(context(), ME, { conversationId: target.conversationId, messageId: target.id, content });
          wanted.get(target.id)!.content = content;
          break;
        }
        case 'delete': {
          const target = pickMessage(action.pick);
          if (!target || !wanted.has(target.id)) break;
          await deleteMessage(context(), ME, { conversationId: target.conversationId, messageId: target.id });
          wanted.get(target.id)!.deleted = true;
          break;
        }
        case 'react': {
          const target = pickMessage(action.pick);
          if (!target) break;
          await setReaction(context(), { conversationId: target.conversationId, messageId: target.id, emoji: action.emoji, userId: ME });
          break;
        }
        case 'fault':
          faults.push(action.fault);
          break;
        case 'deliver': {
          const delivery = outbox.runReplayAsLeader(ME);
          deliveries.push(delivery.catch(() => undefined));
          await Promise.race([delivery, until(othersWentOn, 'the conversations without a held request delivered')]);
          break;
        }
        case 'release':
          holds.shift()?.go();
          break;
        case 'retry': {
          const target = pickMessage(action.pick);
          if (target) await retryFailedMessage(client, outbox, ME, target.id);
          break;
        }
        case 'discard': {
          // The failed mark's discard, also while a later try runs in the background.
          const target = pickMessage(action.pick);
          if (!target) break;
          const ops = await outbox.opsForEntity(ME, target.id);
          const op = ops.find((row) => row.status === 'failed') ?? ops.find((row) => row.lastError !== undefined);
          await discardFailedMessage(client, outbox, ME, target.id);
          if (!op) break;
          if (op.type === 'chat.send') discardedSends.add(op.entityId);
          const wish = wanted.get(op.entityId);
          if (wish) wish.touchedByDiscard = true;
          break;
        }
        case 'reload':
          // A new page: the rows stay; the closed page's held requests never arrive.
          for (const hold of holds.splice(0)) {
            hold.aborted = true;
            hold.go();
          }
          await Promise.all(deliveries.splice(0));
          outbox.stopTimers();
          outbox = createOutbox(deps);
          wire();
          break;
        case 'later':
          clock += 61_000;
          break;
      }
    }

    // The service answers again; every failed write is retried by the person.
    faults.length = 0;
    while (holds.length) holds.shift()!.go();
    await Promise.all(deliveries.splice(0));
    for (let round = 0; round < 12 && (await db.outbox.count()) > 0; round += 1) {
      for (const row of await db.outbox.toArray()) if (row.status === 'failed') await outbox.retryOp(row.opId);
      clock += 61_000;
      await outbox.runReplayAsLeader(ME);
    }
    // Left: only a reaction on a message deleted before it was ever sent (the two fold away, the
    // reaction is still owed and refused).
    const left = (await db.outbox.toArray()).filter((row) => !(row.type === 'chat.react' && row.refused && wanted.get(row.entityId)?.deleted));
    expect(left).toEqual([]);
    expect(applied, 'discarded sends delivered').toEqual([]);
    for (const [id, want] of wanted) {
      if (want.touchedByDiscard) continue;
      const has = held.get(id);
      if (want.deleted) expect(has === undefined || has.deleted, `${id} deleted`).toBe(true);
      else expect(has?.content, `text of ${id}`).toBe(want.content);
    }
  } finally {
    unsubscribe();
    outbox.stopTimers();
    db.close();
    await db.delete();
  }
}

describe('the outbox under random writes and faults', () => {
  it('shows nothing unstored, lets other conversations pass a held one, delivers the last choice, never a discarded send', async () => {
    await fc.assert(
      fc.asyncProperty(fc.array(actionArb, { minLength: 4, maxLength: 40 }), (actions) => runModel(actions)),
      { numRuns: 60 },
    );
  }, 120_000);

  it('an edit folded into a send whose answer was lost reaches the service through an answer of "exists"', async () => {
    const actions: Action[] = [
      { kind: 'fault', fault: 'lost' },
      { kind: 'send', scope: 0 },
      { kind: 'deliver' },
      { kind: 'edit', pick: 0 },
      { kind: 'later' },
      { kind: 'deliver' },
    ];
    await runModel(actions);
  });

  it('a send whose answer was lost, then deleted, is deleted at the service too', async () => {
    const actions: Action[] = [
      { kind: 'send', scope: 0 },
      { kind: 'fault', fault: 'lost' },
      { kind: 'deliver' },
      { kind: 'delete', pick: 0 },
      { kind: 'retry', pick: 0 },
      { kind: 'react', pick: 0, emoji: '👍' },
      { kind: 'fault', fault: 'answer' },
    ];
    await runModel(actions);
  });
});
