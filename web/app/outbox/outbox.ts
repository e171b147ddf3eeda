// The outbox: writes that must survive a lost network, queued in the offline database and
// delivered by one page of the origin at a time, in the order the user made them.
import { uuidv7 } from 'uuidv7';
import type { ZodType } from 'zod';
import { defaultCoalesce } from './coalescing';
import { deliveryErrorText, isPermanentDeliveryError, MAX_ATTEMPTS, retryDelayMs } from './delivery-errors';
import { offlineDatabase, outboxOpSchema, scopeOperations, userOperations, type OfflineDatabase, type OutboxOp } from './offline-database';
import { loggableError } from '../api/loggable-error';

export const OUTBOX_LOCK_NAME = 'qiro-outbox-leader';
export const LOCK_BUSY_RETRY_MS = 1_000;

export interface OutboxHandler<Payload = unknown> {
  type: string;
  // What a stored operation of this kind holds; one that holds anything else is dropped unsent.
  payload: ZodType<Payload>;
  execute(payload: Payload): Promise<void>;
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
}

const browserDependencies: OutboxDependencies = {
  database: offlineDatabase,
  now: () => Date.now(),
  locks: () => (globalThis.navigator as { locks?: LockManagerLike } | undefined)?.locks,
};

export type Outbox = ReturnType<typeof createOutbox>;

export function createOutbox(deps: OutboxDependencies = browserDependencies) {
  const handlers = new Map<string, OutboxHandler>();
  let listener: OutboxListener | null = null;
  let running: Promise<void> | null = null;
  let again = false;
  let timer: { at: number; handle: ReturnType<typeof setTimeout> } | null = null;
  let waitsEnded = false;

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

  // Answers false when the scope must wait for a later pass.
  async function deliverOne(db: OfflineDatabase, op: OutboxOp): Promise<boolean> {
    const handler = handlers.get(op.type);
    if (!handler) {
      await db.outbox.delete(op.opId);
      return true;
    }
    await db.outbox.update(op.opId, { status: 'inflight' });
    try {
      await handler.execute(op.payload);
    } catch (error) {
      const attempts = op.attempts + 1;
      const lastError = deliveryErrorText(error);
      if (isPermanentDeliveryError(error)) {
        const refused: OutboxOp = { ...op, status: 'failed', attempts, lastError, refused: true };
        await db.outbox.put(refused);
        tell({ type: 'op-failed', op: refused, error });
        return true;
      }
      // Out of attempts, it shows as failed but is still tried, at the longest delay; the person
      // is told when it fails, not again at every try.
      const status = attempts >= MAX_ATTEMPTS ? 'failed' : 'pending';
      const waiting: OutboxOp = { ...op, status, attempts, nextAttemptAt: deps.now() + retryDelayMs(op.attempts), lastError };
      await db.outbox.put(waiting);
      if (status === 'failed' && op.status !== 'failed') tell({ type: 'op-failed', op: waiting, error });
      return false;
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
  async function readableOperations(db: OfflineDatabase, userId: string): Promise<OutboxOp[]> {
    const rows = await userOperations(db, userId);
    const unreadable = rows.filter((row) => !isReadable(row));
    if (unreadable.length === 0) return rows;
    console.warn('Dropped unreadable outbox operations:', unreadable.length);
    await db.outbox.bulkDelete(unreadable.map((row) => row.opId));
    return rows.filter(isReadable);
  }

  async function pass(userId: string): Promise<void> {
    const db = deps.database();
    const byScope = new Map<string, OutboxOp[]>();
    for (const op of await readableOperations(db, userId)) byScope.set(op.scope, [...(byScope.get(op.scope) ?? []), op]);
    for (const ops of byScope.values()) {
      for (const op of await coalesceScope(db, ops)) {
        // A refused operation waits for the person's retry or discard; it was told once.
        if (op.refused) continue;
        // Any other undelivered one, waiting for its retry or out of attempts, holds back the rest
        // of its conversation: sent past it, a later message would reach the other person first.
        if (op.nextAttemptAt > deps.now()) break;
        if (!(await deliverOne(db, op))) break;
      }
    }
  }

  // What waits for its retry time is due at once.
  async function endWaits(userId: string): Promise<void> {
    await deps
      .database()
      .outbox.where('userId')
      .equals(userId)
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

  function deliver(userId: string): Promise<void> {
    if (running) {
      again = true;
      return running;
    }
    running = (async () => {
      try {
        // A request that arrives at any await, the retry scheduling included, gets its pass.
        for (;;) {
          again = false;
          // Ended at the start of a pass, so an attempt that was under way when asked, and failed,
          // does not wait either.
          if (waitsEnded) {
            waitsEnded = false;
            await endWaits(userId);
          }
          await pass(userId);
          if (again) continue;
          await scheduleNextRetry(userId);
          if (!again) break;
        }
      } finally {
        running = null;
      }
    })();
    return running;
  }

  async function runReplayAsLeader(userId: string): Promise<void> {
    const locks = deps.locks();
    if (!locks) return deliver(userId);
    if (running) return deliver(userId);
    const held = await locks.request(OUTBOX_LOCK_NAME, { ifAvailable: true }, async (lock) => {
      if (!lock) return false;
      await deliver(userId);
      return true;
    });
    if (!held) {
      if (running) return deliver(userId);
      schedule(userId, deps.now() + LOCK_BUSY_RETRY_MS);
    }
  }

  return {
    enqueue,
    runReplayAsLeader,
    // For a connection that is back: waiting for retry times would hold the person's writes back
    // for up to a minute after the service answers again.
    deliverWaitingNow(userId: string): Promise<void> {
      waitsEnded = true;
      return runReplayAsLeader(userId);
    },
    async retryOp(opId: string): Promise<void> {
      await deps.database().outbox.update(opId, { status: 'pending', attempts: 0, nextAttemptAt: 0, refused: undefined });
    },
    async discardOp(opId: string): Promise<void> {
      await deps.database().outbox.delete(opId);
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
