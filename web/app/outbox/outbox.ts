// The outbox: writes that must survive a lost network, queued in the offline database and
// delivered by one page of the origin at a time, in the order the user made them.
import { uuidv7 } from 'uuidv7';
import type { ZodType } from 'zod';
import { defaultCoalesce, operationClass } from './coalescing';
import { deliveryErrorText, isPermanentDeliveryError, MAX_ATTEMPTS, retryDelayMs } from './delivery-errors';
import { offlineDatabase, outboxOpSchema, scopeOperations, userOperations, type OfflineDatabase, type OutboxOp } from './offline-database';
import { loggableError } from '../api/loggable-error';

export const OUTBOX_LOCK_NAME = 'qiro-outbox-leader';
export const LOCK_BUSY_RETRY_MS = 1_000;
// An attempt with no answer by then is left to land on its own (a repeated one is taken once) and
// its operation waits for its next try, so one silent request cannot hold its conversation for good.
export const ATTEMPT_ANSWER_BOUND_MS = 15_000;

// One conversation's writes are delivered by one page at a time; other conversations and other
// pages go on meanwhile.
export const scopeLockName = (userId: string, scope: string) => `${OUTBOX_LOCK_NAME}:${userId}:${scope}`;

export class UnansweredAttemptError extends Error {
  constructor(boundMs: number) {
    super(`no answer within ${boundMs / 1000} s`);
  }
}

export interface OutboxHandler<Payload = unknown> {
  type: string;
  // What a stored operation of this kind holds; one that holds anything else is dropped unsent.
  payload: ZodType<Payload>;
  // `signal` ends when the person discards the operation while it is on its way.
  execute(payload: Payload, signal: AbortSignal): Promise<void>;
  coalesce?(ops: OutboxOp<Payload>[]): OutboxOp<Payload>[];
}

export type OutboxResult = { type: 'op-synced'; op: OutboxOp } | { type: 'op-failed'; op: OutboxOp; error: unknown };
export type OutboxListener = (result: OutboxResult) => void;

export interface NewOperation<Payload = unknown> {
  type: string;
  entityId: string;
  scope: string;
  userId: string;
  payload: Payload;
}

// The part of Web Locks the outbox uses; absent in browsers without it.
export interface LockManagerLike {
  request<T>(name: string, options: { ifAvailable: true }, callback: (lock: unknown) => Promise<T>): Promise<T>;
}

export interface OutboxDependencies {
  database(): OfflineDatabase;
  now(): number;
  locks(): LockManagerLike | undefined;
  // ATTEMPT_ANSWER_BOUND_MS unless given.
  answerBoundMs?: number;
}

const scopeKey = (userId: string, scope: string) => JSON.stringify([userId, scope]);

const browserDependencies: OutboxDependencies = {
  database: offlineDatabase,
  now: () => Date.now(),
  locks: () => (globalThis.navigator as { locks?: LockManagerLike } | undefined)?.locks,
};

export type Outbox = ReturnType<typeof createOutbox>;

export function createOutbox(deps: OutboxDependencies = browserDependencies) {
  const handlers = new Map<string, OutboxHandler>();
  let listener: OutboxListener | null = null;
  // One run per conversation in this page, each with its run-once-more flag.
  const scopeRuns = new Map<string, { again: boolean; done: Promise<boolean> }>();
  // The attempts under way in this page, so that a discard can stop its own.
  const underway = new Map<string, AbortController>();
  let timer: { at: number; handle: ReturnType<typeof setTimeout> } | null = null;
  // Scopes whose waits end at the start of their next pass.
  const waitsEnded = new Set<string>();

  const tell = (result: OutboxResult) => {
    try {
      listener?.(result);
    } catch (error) {
      console.error('Outbox listener failed:', loggableError(error));
    }
  };

  // The operation's place in its scope is taken in the same transaction that writes it, so a
  // page that has lived long cannot put a newer change behind an older one of another page.
  async function enqueue<Payload>(operation: NewOperation<Payload>): Promise<OutboxOp<Payload>> {
    const db = deps.database();
    return db.transaction('rw', db.outbox, async () => {
      const latest = await scopeOperations(db, operation.userId, operation.scope).last();
      const op: OutboxOp<Payload> = {
        ...operation,
        opId: uuidv7(),
        seq: (latest?.seq ?? 0) + 1,
        status: 'pending',
        attempts: 0,
        nextAttemptAt: 0,
      };
      await db.outbox.add(op as OutboxOp);
      return op;
    });
  }

  async function coalesceScope(db: OfflineDatabase, ops: OutboxOp[]): Promise<OutboxOp[]> {
    const byEntity = new Map<string, OutboxOp[]>();
    for (const op of ops) byEntity.set(op.entityId, [...(byEntity.get(op.entityId) ?? []), op]);
    const kept: OutboxOp[] = [];
    for (const group of byEntity.values()) {
      const first = group[0]!;
      const coalesce = handlers.get(first.type)?.coalesce ?? defaultCoalesce;
      const result = group.length > 1 ? coalesce(group) : group;
      const keptIds = new Set(result.map((op) => op.opId));
      const folded = group.filter((op) => !keptIds.has(op.opId)).map((op) => op.opId);
      if (folded.length) await db.outbox.bulkDelete(folded);
      for (const op of result) {
        const before = group.find((candidate) => candidate.opId === op.opId);
        if (before && before.payload !== op.payload) await db.outbox.update(op.opId, { payload: op.payload });
      }
      kept.push(...result);
    }
    return kept.sort((a, b) => a.seq - b.seq);
  }

  async function attempt(handler: OutboxHandler, op: OutboxOp): Promise<void> {
    const controller = new AbortController();
    underway.set(op.opId, controller);
    let bound: ReturnType<typeof setTimeout> | undefined;
    try {
      await Promise.race([
        handler.execute(op.payload, controller.signal),
        new Promise<never>((_resolve, reject) => {
          const boundMs = deps.answerBoundMs ?? ATTEMPT_ANSWER_BOUND_MS;
          bound = setTimeout(() => reject(new UnansweredAttemptError(boundMs)), boundMs);
        }),
      ]);
    } finally {
      clearTimeout(bound);
      underway.delete(op.opId);
    }
  }

  // The failure is counted on the row as it is now: one the person discarded meanwhile stays
  // gone, and one the person retried meanwhile gets its fresh try. Answers whether the rest of
  // the scope may go on, and the row as left when it entered "failed" here.
  async function recordFailure(db: OfflineDatabase, op: OutboxOp, error: unknown): Promise<{ goOn: boolean; failed: OutboxOp | null }> {
    return db.transaction('rw', db.outbox, async () => {
      const current = await db.outbox.get(op.opId);
      if (!current) return { goOn: true, failed: null };
      if (current.status !== 'inflight' || current.attempts !== op.attempts) return { goOn: false, failed: null };
      const attempts = op.attempts + 1;
      const lastError = deliveryErrorText(error);
      if (isPermanentDeliveryError(error)) {
        const refused: OutboxOp = { ...current, status: 'failed', attempts, lastError, refused: true };
        await db.outbox.put(refused);
        return { goOn: true, failed: refused };
      }
      // Out of attempts, it shows as failed but is still tried, at the longest delay; the person
      // is told when it fails, not again at every try.
      const status = attempts >= MAX_ATTEMPTS ? 'failed' : 'pending';
      const waiting: OutboxOp = { ...current, status, attempts, nextAttemptAt: deps.now() + retryDelayMs(op.attempts), lastError };
      await db.outbox.put(waiting);
      const toldBefore = op.attempts >= MAX_ATTEMPTS;
      return { goOn: false, failed: status === 'failed' && !toldBefore ? waiting : null };
    });
  }

  // Answers false when the scope must wait for a later pass.
  async function deliverOne(db: OfflineDatabase, op: OutboxOp): Promise<boolean> {
    const handler = handlers.get(op.type);
    if (!handler) {
      await db.outbox.delete(op.opId);
      return true;
    }
    // Taken only while it is still there as it was read: a discard or retry of the person wins.
    const taken = await db.transaction('rw', db.outbox, async () => {
      const current = await db.outbox.get(op.opId);
      if (!current || current.attempts !== op.attempts || current.nextAttemptAt > deps.now() || current.refused) return false;
      await db.outbox.update(op.opId, { status: 'inflight' });
      return true;
    });
    if (!taken) return false;
    try {
      await attempt(handler, op);
    } catch (error) {
      const { goOn, failed } = await recordFailure(db, op, error);
      if (failed) tell({ type: 'op-failed', op: failed, error });
      return goOn;
    }
    await db.outbox.delete(op.opId);
    tell({ type: 'op-synced', op });
    return true;
  }

  const isReadable = (row: OutboxOp): boolean => {
    const op = outboxOpSchema.safeParse(row);
    if (!op.success) return false;
    const handler = handlers.get(op.data.type);
    return !handler || handler.payload.safeParse(op.data.payload).success;
  };

  // A stored row that is no operation its handler can take would only fail at every try and
  // hold its conversation back; it is dropped.
  async function readable(db: OfflineDatabase, rows: OutboxOp[]): Promise<OutboxOp[]> {
    const unreadable = rows.filter((row) => !isReadable(row));
    if (unreadable.length === 0) return rows;
    console.warn('Dropped unreadable outbox operations:', unreadable.length);
    await db.outbox.bulkDelete(unreadable.map((row) => row.opId));
    return rows.filter(isReadable);
  }

  async function passScope(userId: string, scope: string): Promise<void> {
    const db = deps.database();
    // Ended at the start of a pass, so an attempt that was under way when asked, and failed,
    // does not wait either.
    if (waitsEnded.delete(scopeKey(userId, scope))) await endWaits(db, userId, scope);
    const ops = await readable(db, await scopeOperations(db, userId, scope).toArray());
    // What the service refused to create it does not hold: the later writes of the same thing wait
    // for the next pass, where they fold with it (a deletion cancels it) instead of passing it.
    const refusedCreations = new Set(ops.filter((op) => op.refused && operationClass(op.type) === 'create').map((op) => op.entityId));
    for (const op of await coalesceScope(db, ops)) {
      // A refused operation waits for the person's retry or discard; it was told once.
      if (op.refused) continue;
      if (refusedCreations.has(op.entityId)) continue;
      // Any other undelivered one, waiting for its retry or out of attempts, holds back the rest
      // of its conversation: sent past it, a later message would reach the other person first.
      if (op.nextAttemptAt > deps.now()) break;
      if (!(await deliverOne(db, op))) break;
      if (operationClass(op.type) === 'create' && (await db.outbox.get(op.opId))?.refused) refusedCreations.add(op.entityId);
    }
  }

  // Answers false when another page is delivering this scope.
  async function underScopeLock(userId: string, scope: string): Promise<boolean> {
    const locks = deps.locks();
    if (!locks) {
      await passScope(userId, scope);
      return true;
    }
    return locks.request(scopeLockName(userId, scope), { ifAvailable: true }, async (lock) => {
      if (!lock) return false;
      await passScope(userId, scope);
      return true;
    });
  }

  // A request for a scope this page is delivering makes that run pass once more.
  function runScope(userId: string, scope: string): Promise<boolean> {
    const key = scopeKey(userId, scope);
    const running = scopeRuns.get(key);
    if (running) {
      running.again = true;
      return running.done;
    }
    const run = { again: false, done: Promise.resolve(true) };
    run.done = (async () => {
      try {
        for (;;) {
          run.again = false;
          if (!(await underScopeLock(userId, scope))) return false;
          if (!run.again) return true;
        }
      } finally {
        scopeRuns.delete(key);
      }
    })();
    scopeRuns.set(key, run);
    return run.done;
  }

  // What waits for its retry time is due at once.
  async function endWaits(db: OfflineDatabase, userId: string, scope: string): Promise<void> {
    await scopeOperations(db, userId, scope)
      .filter((op) => !op.refused && op.nextAttemptAt > 0)
      .modify({ nextAttemptAt: 0 });
  }

  function schedule(userId: string, at: number): void {
    if (timer && at >= timer.at) return;
    if (timer) clearTimeout(timer.handle);
    const handle = setTimeout(() => {
      timer = null;
      runReplayAsLeader(userId).catch((error: unknown) => console.error('Outbox delivery failed:', loggableError(error)));
    }, Math.max(0, at - deps.now()));
    timer = { at, handle };
  }

  async function scheduleNextRetry(userId: string): Promise<void> {
    const now = deps.now();
    const waiting = (await userOperations(deps.database(), userId))
      .filter((op) => !op.refused && op.nextAttemptAt > now)
      .map((op) => op.nextAttemptAt);
    if (waiting.length) schedule(userId, Math.min(...waiting));
  }

  // Every scope of the user goes at once; each is delivered by one page at a time, in its order.
  async function deliverScopes(userId: string, endingWaits: boolean): Promise<void> {
    const db = deps.database();
    const rows = await readable(db, await userOperations(db, userId));
    const scopes = [...new Set(rows.map((op) => op.scope))];
    if (endingWaits) for (const scope of scopes) waitsEnded.add(scopeKey(userId, scope));
    const delivered = await Promise.all(scopes.map((scope) => runScope(userId, scope)));
    if (delivered.includes(false)) schedule(userId, deps.now() + LOCK_BUSY_RETRY_MS);
    await scheduleNextRetry(userId);
  }

  function runReplayAsLeader(userId: string): Promise<void> {
    return deliverScopes(userId, false);
  }

  return {
    enqueue,
    runReplayAsLeader,
    // For a connection that is back: waiting for retry times would hold the person's writes back
    // for up to a minute after the service answers again.
    deliverWaitingNow(userId: string): Promise<void> {
      return deliverScopes(userId, true);
    },
    // Also for one whose attempt is under way: its failure then counts for nothing, and it goes
    // again at once.
    async retryOp(opId: string): Promise<void> {
      await deps.database().outbox.update(opId, { status: 'pending', attempts: 0, nextAttemptAt: 0, refused: undefined });
    },
    // An attempt of it under way in this page is stopped.
    async discardOp(opId: string): Promise<void> {
      await deps.database().outbox.delete(opId);
      underway.get(opId)?.abort();
    },
    opsForScope(userId: string, scope: string): Promise<OutboxOp[]> {
      return scopeOperations(deps.database(), userId, scope).toArray();
    },
    async opsForEntity(userId: string, entityId: string): Promise<OutboxOp[]> {
      const ops = await deps.database().outbox.where('userId').equals(userId).toArray();
      return ops.filter((op) => op.entityId === entityId).sort((a, b) => a.seq - b.seq);
    },
    countUserOps(userId: string): Promise<number> {
      return deps.database().outbox.where('userId').equals(userId).count();
    },
    registerOutboxHandler<Payload>(handler: OutboxHandler<Payload>): void {
      handlers.set(handler.type, handler as OutboxHandler);
    },
    setOutboxListener(next: OutboxListener | null): void {
      listener = next;
    },
    // For tests and page teardown: no timer outlives its page.
    stopTimers(): void {
      if (timer) clearTimeout(timer.handle);
      timer = null;
    },
  };
}

// The page's outbox.
export const outbox = createOutbox();
