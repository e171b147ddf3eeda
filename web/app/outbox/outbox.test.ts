import 'fake-indexeddb/auto';
import { AxiosError, AxiosHeaders } from 'axios';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { z } from 'zod';
import { defaultCoalesce } from './coalescing';
import { isPermanentDeliveryError, MAX_ATTEMPTS, retryDelayMs } from './delivery-errors';
import { openOfflineDatabase, type OfflineDatabase, type OutboxOp } from './offline-database';
import { ATTEMPT_ANSWER_BOUND_MS, createOutbox, LOCK_BUSY_RETRY_MS, scopeLockName, type LockManagerLike, type Outbox, type OutboxResult } from './outbox';

function httpError(status: number | null): AxiosError {
  const config = { headers: new AxiosHeaders() };
  const response = status === null ? undefined : { status, statusText: '', headers: {}, config, data: {} };
  return new AxiosError('request failed', 'ERR', config, null, response);
}

let db: OfflineDatabase;
let clock: number;
let locks: LockManagerLike | undefined;
let box: Outbox;
let results: OutboxResult[];
let sent: string[];

beforeEach(() => {
  db = openOfflineDatabase(`qiro-offline-test-${Math.random()}`);
  clock = 1_000_000;
  locks = undefined;
  results = [];
  sent = [];
  box = createOutbox({ database: () => db, now: () => clock, locks: () => locks });
  box.setOutboxListener((result) => results.push(result));
});
afterEach(async () => {
  box.stopTimers();
  await db.delete();
});

const op = (seq: number, type: string, payload: Record<string, unknown> = {}): OutboxOp => ({
  opId: `op-${seq}`,
  type,
  entityId: 'm1',
  scope: 'c1',
  userId: 'alice',
  payload,
  seq,
  status: 'pending',
  attempts: 0,
  nextAttemptAt: 0,
});

describe('coalescing one entity', () => {
  it.each([
    ['send, edit, edit, react, delete: only the reaction', [op(1, 'chat.send', { content: 'a' }), op(2, 'chat.edit', { content: 'b' }), op(3, 'chat.edit', { content: 'c' }), op(4, 'chat.react', { emoji: '👍' }), op(5, 'chat.delete')], [['chat.react', { emoji: '👍' }]]],
    ['send then edit: one send with the edited text', [op(1, 'chat.send', { id: 'm1', content: 'a', replyToId: null }), op(2, 'chat.edit', { content: 'b' })], [['chat.send', { id: 'm1', content: 'b', replyToId: null }]]],
    ['two edits: the last', [op(1, 'chat.edit', { content: 'a' }), op(2, 'chat.edit', { content: 'b' })], [['chat.edit', { content: 'b' }]]],
    ['edit then delete: the delete', [op(1, 'chat.edit', { content: 'a' }), op(2, 'chat.delete', { n: 1 }), op(3, 'chat.delete', { n: 2 })], [['chat.delete', { n: 2 }]]],
    ['pin, react, unpin, react: the last of each kind, in order', [op(1, 'chat.pin', { pinned: true }), op(2, 'chat.react', { emoji: 'a' }), op(3, 'chat.pin', { pinned: false }), op(4, 'chat.react', { emoji: null })], [['chat.pin', { pinned: false }], ['chat.react', { emoji: null }]]],
  ])('%s', (_name, ops, kept) => {
    expect(defaultCoalesce(ops).map((item) => [item.type, item.payload])).toEqual(kept);
  });
});

describe('judging failures', () => {
  it.each([
    ['no answer', httpError(null), false],
    ['429', httpError(429), false],
    ['503', httpError(503), false],
    ['404', httpError(404), true],
    ['401, a token that expired while its renewal waited', httpError(401), false],
    ['408', httpError(408), false],
    ['403', httpError(403), true],
    ['not an HTTP error', new Error('boom'), false],
  ])('%s is permanent: %s', (_name, error, permanent) => {
    expect(isPermanentDeliveryError(error)).toBe(permanent);
  });

  it('backs off 1, 2, 4 … 32 seconds, then 60', () => {
    expect([0, 1, 2, 3, 4, 5, 6, 7].map(retryDelayMs)).toEqual([1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000]);
  });
});

describe('delivering', () => {
  const textPayload = z.object({ text: z.string() });
  const handle = (type: string, execute: (payload: { text: string }) => Promise<void>) =>
    box.registerOutboxHandler<{ text: string }>({ type, payload: textPayload, execute });
  const queue = (text: string, scope = 'c1', entityId = text, type = 'chat.react') =>
    box.enqueue({ type, entityId, scope, userId: 'alice', payload: { text } });

  it('places each operation after the last of its scope, whichever page wrote it', async () => {
    const other = createOutbox({ database: () => db, now: () => clock, locks: () => undefined });
    await queue('a');
    await other.enqueue({ type: 'chat.react', entityId: 'b', scope: 'c1', userId: 'alice', payload: { text: 'b' } });
    await queue('c');
    expect((await db.outbox.toArray()).sort((x, y) => x.seq - y.seq).map((item) => [item.payload, item.seq])).toEqual([
      [{ text: 'a' }, 1],
      [{ text: 'b' }, 2],
      [{ text: 'c' }, 3],
    ]);
  });

  it('a transient failure holds back the rest of its scope until it is delivered; other scopes go on', async () => {
    let failFirst = true;
    handle('chat.react', async ({ text }) => {
      if (text === 'a1' && failFirst) {
        failFirst = false;
        throw httpError(503);
      }
      sent.push(text);
    });
    await queue('a1', 'A');
    await queue('a2', 'A');
    await queue('b1', 'B');
    await box.runReplayAsLeader('alice');
    expect(sent).toEqual(['b1']);
    const waiting = await db.outbox.get((await box.opsForEntity('alice', 'a1'))[0]!.opId);
    expect(waiting).toMatchObject({ status: 'pending', attempts: 1, nextAttemptAt: clock + 1000, lastError: 'HTTP 503' });
    // Before a1's retry time, a2 still waits behind it.
    await box.runReplayAsLeader('alice');
    expect(sent).toEqual(['b1']);
    clock += 1000;
    await box.runReplayAsLeader('alice');
    expect(sent).toEqual(['b1', 'a1', 'a2']);
    expect(await db.outbox.count()).toBe(0);
  });

  it('a permanent failure is failed at once, told once, holds nothing back, and is not sent again until retried', async () => {
    const execute = vi.fn(async ({ text }: { text: string }): Promise<void> => {
      if (text === 'x') throw httpError(404);
      sent.push(text);
    });
    handle('chat.react', execute);
    const queued = await queue('x');
    await box.runReplayAsLeader('alice');
    await queue('after');
    await box.runReplayAsLeader('alice');
    expect(sent).toEqual(['after']);
    expect(execute).toHaveBeenCalledTimes(2);
    expect(results.filter((result) => result.type === 'op-failed')).toEqual([
      expect.objectContaining({ op: expect.objectContaining({ status: 'failed', attempts: 1 }) }),
    ]);
    await box.retryOp(queued.opId);
    execute.mockResolvedValueOnce(undefined);
    await box.runReplayAsLeader('alice');
    expect(execute).toHaveBeenCalledTimes(3);
    expect(results.map((result) => result.type)).toEqual(['op-failed', 'op-synced', 'op-synced']);
  });

  it('the eighth transient failure makes the operation failed; the seventh waited 60 s', async () => {
    handle('chat.react', async () => {
      throw httpError(500);
    });
    const queued = await queue('x');
    const waits: number[] = [];
    for (let attempt = 1; attempt <= MAX_ATTEMPTS; attempt += 1) {
      await box.runReplayAsLeader('alice');
      const stored = (await db.outbox.get(queued.opId))!;
      if (stored.status === 'failed') break;
      waits.push(stored.nextAttemptAt - clock);
      clock = stored.nextAttemptAt;
    }
    expect(waits).toEqual([1000, 2000, 4000, 8000, 16000, 32000, 60000]);
    expect(await db.outbox.get(queued.opId)).toMatchObject({ status: 'failed', attempts: 8 });
    expect(results.filter((result) => result.type === 'op-failed')).toHaveLength(1);
  });

  it('out of attempts, an operation shows failed but is still tried at the longest delay, and nothing of its scope passes it', async () => {
    let down = true;
    handle('chat.react', async ({ text }) => {
      if (down) throw httpError(null);
      sent.push(text);
    });
    const first = await queue('m1');
    for (let attempt = 1; attempt <= MAX_ATTEMPTS; attempt += 1) {
      if (attempt > 1) clock = (await db.outbox.get(first.opId))!.nextAttemptAt;
      await box.runReplayAsLeader('alice');
    }
    expect(await db.outbox.get(first.opId)).toMatchObject({ status: 'failed', attempts: MAX_ATTEMPTS, nextAttemptAt: clock + 60_000 });
    await queue('m2');
    await queue('m3');
    await box.runReplayAsLeader('alice');
    clock += 60_000;
    await box.runReplayAsLeader('alice');
    expect(await db.outbox.get(first.opId)).toMatchObject({ status: 'failed', attempts: MAX_ATTEMPTS + 1, nextAttemptAt: clock + 60_000 });
    expect(sent).toEqual([]);
    down = false;
    clock += 60_000;
    await box.runReplayAsLeader('alice');
    expect(sent).toEqual(['m1', 'm2', 'm3']);
    expect(results.map((result) => result.type)).toEqual(['op-failed', 'op-synced', 'op-synced', 'op-synced']);
  });

  it('schedules the next try of an operation out of attempts, with nothing else to wake it', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    try {
      const timed = createOutbox({ database: () => db, now: () => Date.now(), locks: () => undefined });
      let down = true;
      timed.registerOutboxHandler<{ text: string }>({
        type: 'chat.react',
        payload: textPayload,
        execute: async ({ text }) => {
          if (down) throw httpError(503);
          sent.push(text);
        },
      });
      const queued = await timed.enqueue({ type: 'chat.react', entityId: 'x', scope: 'c1', userId: 'alice', payload: { text: 'x' } });
      await timed.runReplayAsLeader('alice');
      const attemptsMade = async () => (await db.outbox.get(queued.opId))?.attempts;
      for (let attempt = 1; attempt < MAX_ATTEMPTS + 2; attempt += 1) {
        await vi.advanceTimersByTimeAsync(60_000);
        await vi.waitFor(async () => expect(await attemptsMade()).toBe(attempt + 1));
      }
      down = false;
      await vi.advanceTimersByTimeAsync(60_000);
      await vi.waitFor(() => expect(sent).toEqual(['x']));
      timed.stopTimers();
    } finally {
      vi.useRealTimers();
    }
  });

  it('once the connection is back, what waits for its retry goes out at once, an attempt under way included; a refused one stays', async () => {
    const tries = new Map<string, number>();
    let release: () => void = () => undefined;
    handle('chat.react', async ({ text }) => {
      const tried = (tries.get(text) ?? 0) + 1;
      tries.set(text, tried);
      if (text === 'refused') throw httpError(403);
      if (text === 'under way' && tried === 1) await new Promise<void>((resolve) => (release = resolve));
      if (tried === 1 && text !== 'behind') throw httpError(503);
      sent.push(text);
    });
    await queue('refused', 'R');
    await queue('waits', 'A');
    await queue('behind', 'A');
    await box.runReplayAsLeader('alice');
    const underWay = await queue('under way', 'B');
    const running = box.runReplayAsLeader('alice');
    await vi.waitFor(async () => expect((await db.outbox.get(underWay.opId))?.status).toBe('inflight'));
    const back = box.deliverWaitingNow('alice');
    release();
    await Promise.all([running, back]);
    // Scopes go side by side; within one, in order.
    expect(sent.filter((text) => text !== 'under way')).toEqual(['waits', 'behind']);
    expect(sent).toContain('under way');
    expect((await db.outbox.toArray()).map((item) => [item.payload, item.status])).toEqual([[{ text: 'refused' }, 'failed']]);
  });

  it.each([
    ['without a payload', { payload: undefined }],
    ['with a payload of another shape', { payload: { text: 7 } }],
    ['with a status it cannot have', { status: 'sent' }],
    ['with attempts that are no count', { attempts: 'many' }],
  ])('drops a stored operation %s, so the scope goes on at once', async (_name, damage) => {
    handle('chat.react', async ({ text }) => void sent.push(text));
    await db.outbox.put({ ...op(1, 'chat.react', { text: 'stored' }), ...damage } as OutboxOp);
    await queue('new');
    await box.runReplayAsLeader('alice');
    expect(sent).toEqual(['new']);
    expect(await db.outbox.count()).toBe(0);
  });

  it('drops an operation of a kind without a handler, and re-delivers one left in flight', async () => {
    handle('chat.react', async ({ text }) => void sent.push(text));
    await box.enqueue({ type: 'chat.unknown', entityId: 'u', scope: 'c1', userId: 'alice', payload: { text: 'u' } });
    const left = await queue('left');
    await db.outbox.update(left.opId, { status: 'inflight' });
    await box.runReplayAsLeader('alice');
    expect(sent).toEqual(['left']);
    expect(await db.outbox.count()).toBe(0);
  });

  it("delivers only the user's own operations", async () => {
    handle('chat.react', async ({ text }) => void sent.push(text));
    await box.enqueue({ type: 'chat.react', entityId: 'b', scope: 'c1', userId: 'bob', payload: { text: 'bob' } });
    await queue('alice');
    await box.runReplayAsLeader('alice');
    expect(sent).toEqual(['alice']);
    expect(await box.countUserOps('bob')).toBe(1);
  });

  it('with the lock held elsewhere, tries again 1,000 ms later; with no Web Locks, delivers at once', async () => {
    handle('chat.react', async ({ text }) => void sent.push(text));
    await queue('x');
    let held = true;
    const request = vi.fn(async (_name: string, _options: unknown, callback: (lock: unknown) => Promise<unknown>) => callback(held ? null : {}));
    locks = { request } as unknown as LockManagerLike;
    const asked = Date.now();
    await box.runReplayAsLeader('alice');
    expect(sent).toEqual([]);
    held = false;
    await vi.waitFor(() => expect(sent).toEqual(['x']), { timeout: 3 * LOCK_BUSY_RETRY_MS });
    expect(Date.now() - asked).toBeGreaterThanOrEqual(LOCK_BUSY_RETRY_MS - 5);
    expect(request).toHaveBeenCalledWith(scopeLockName('alice', 'c1'), { ifAvailable: true }, expect.any(Function));
    expect(scopeLockName('alice', 'c1')).toMatch(/^qiro-outbox-leader/);

    locks = undefined;
    await queue('y');
    await box.runReplayAsLeader('alice');
    expect(sent).toEqual(['x', 'y']);
  });

  it('a silent attempt holds only its own scope: other scopes and a second page go on meanwhile', async () => {
    const silent: Array<() => void> = [];
    handle('chat.react', async ({ text }) => {
      if (text === 'silent' && silent.length === 0) await new Promise<void>((resolve) => silent.push(resolve));
      sent.push(text);
    });
    // Both pages share one lock manager that grants each name to one holder at a time.
    const holders = new Set<string>();
    locks = {
      request: async (name, _options, callback) => {
        if (holders.has(name)) return callback(null);
        holders.add(name);
        try {
          return await callback({});
        } finally {
          holders.delete(name);
        }
      },
    };
    await queue('silent', 'A');
    await queue('after silent', 'A');
    const held = box.runReplayAsLeader('alice');
    await vi.waitFor(() => expect(silent).toHaveLength(1));
    await queue('elsewhere', 'B');
    const here = box.runReplayAsLeader('alice');
    const other = createOutbox({ database: () => db, now: () => clock, locks: () => locks });
    other.registerOutboxHandler<{ text: string }>({ type: 'chat.react', payload: textPayload, execute: async ({ text }) => void sent.push(`other page: ${text}`) });
    await other.enqueue({ type: 'chat.react', entityId: 'c', scope: 'C', userId: 'alice', payload: { text: 'c' } });
    const there = other.runReplayAsLeader('alice');
    await vi.waitFor(() => expect([...sent].sort()).toEqual(['elsewhere', 'other page: c']));
    silent[0]!();
    await Promise.all([held, here, there]);
    expect(sent.slice(2)).toEqual(['silent', 'after silent']);
    other.stopTimers();
  });

  it('an attempt with no answer within the bound is left to land; its operation waits for its next try', async () => {
    expect(ATTEMPT_ANSWER_BOUND_MS).toBe(15_000);
    box = createOutbox({ database: () => db, now: () => clock, locks: () => undefined, answerBoundMs: 50 });
    const landed: Array<() => void> = [];
    handle('chat.react', ({ text }) => (text === 'mute' && landed.length === 0 ? new Promise<void>((resolve) => landed.push(resolve)) : Promise.resolve(void sent.push(text))));
    const mute = await queue('mute');
    await queue('behind');
    await box.runReplayAsLeader('alice');
    expect(await db.outbox.get(mute.opId)).toMatchObject({ status: 'pending', attempts: 1, nextAttemptAt: clock + 1_000, lastError: 'no answer within 0.05 s' });
    expect(sent).toEqual([]);
    landed[0]!();
    clock += 1_000;
    await box.runReplayAsLeader('alice');
    expect(sent).toEqual(['mute', 'behind']);
  });

  it('a discard or retry made while an attempt is under way wins over its failure', async () => {
    const answers = new Map<string, () => void>();
    const execute = vi.fn(
      ({ text }: { text: string }, signal: AbortSignal) =>
        new Promise<void>((_resolve, reject) => {
          answers.set(text, () => reject(httpError(503)));
          signal.addEventListener('abort', () => reject(new Error('stopped')));
        }),
    );
    box.registerOutboxHandler<{ text: string }>({ type: 'chat.react', payload: textPayload, execute });
    const discarded = await queue('discarded', 'A');
    const retried = await queue('retried', 'B');
    const running = box.runReplayAsLeader('alice');
    await vi.waitFor(() => expect(answers.size).toBe(2));
    await box.discardOp(discarded.opId);
    await box.retryOp(retried.opId);
    answers.get('retried')!();
    await running;
    // The discarded one stays gone; the retried one is not pushed back by the failure it outlived.
    expect(await db.outbox.get(discarded.opId)).toBeUndefined();
    expect(await db.outbox.get(retried.opId)).toMatchObject({ status: 'pending', attempts: 0, nextAttemptAt: 0 });
    expect(results).toEqual([]);
    expect(execute.mock.calls[0]![1].aborted).toBe(true);
  });

  it('a request during a delivery makes it run once more and waits for it', async () => {
    let release: () => void = () => undefined;
    handle('chat.react', async ({ text }) => {
      if (text === 'first') await new Promise<void>((resolve) => (release = resolve));
      sent.push(text);
    });
    await queue('first');
    const running = box.runReplayAsLeader('alice');
    await vi.waitFor(() => expect(release).not.toBe(undefined));
    await new Promise((resolve) => setTimeout(resolve, 10));
    await queue('second');
    const joined = box.runReplayAsLeader('alice');
    release();
    await Promise.all([running, joined]);
    expect(sent).toEqual(['first', 'second']);
  });
});
