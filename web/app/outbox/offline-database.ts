// The offline database shared by every tab of the origin: the outbox's operations and the saved
// chat query cache, one row per query and person.
import { Dexie, type EntityTable } from 'dexie';
import { z } from 'zod';

export const OFFLINE_DATABASE_NAME = 'qiro-offline';

export const OUTBOX_STATUSES = ['pending', 'inflight', 'failed'] as const;

// One stored operation. Its payload is checked by its kind's handler.
export const outboxOpSchema = z.object({
  opId: z.string(),
  type: z.string(),
  entityId: z.string(),
  scope: z.string(),
  userId: z.string(),
  payload: z.unknown(),
  seq: z.number(),
  status: z.enum(OUTBOX_STATUSES),
  attempts: z.number().int().nonnegative(),
  nextAttemptAt: z.number(),
  lastError: z.string().optional(),
  // Failed because the service refused it: tried again only when the person retries it.
  refused: z.boolean().optional(),
});

export type OutboxStatus = (typeof OUTBOX_STATUSES)[number];
export type OutboxOp<Payload = unknown> = Omit<z.output<typeof outboxOpSchema>, 'payload'> & { payload: Payload };

export interface QueryCacheRow {
  key: string;
  userId: string;
  state: string;
  dateUpdated: number;
  buster: string;
}

export type OfflineDatabase = Dexie & {
  outbox: EntityTable<OutboxOp, 'opId'>;
  rqCache: EntityTable<QueryCacheRow, 'key'>;
};

export function openOfflineDatabase(name = OFFLINE_DATABASE_NAME): OfflineDatabase {
  const db = new Dexie(name) as OfflineDatabase;
  db.version(1).stores({
    outbox: 'opId, userId, scope, status, [userId+scope+seq], [userId+type+entityId]',
    rqCache: 'key, userId, dateUpdated',
  });
  return db;
}

let shared: OfflineDatabase | null = null;

// Declared once per page; it opens on its first use.
export function offlineDatabase(): OfflineDatabase {
  shared ??= openOfflineDatabase();
  return shared;
}

// The user's operations, ordered by scope and then by their place in it. An array sorts after
// every text and number, so [userId, []] bounds every key that starts with userId.
export function userOperations(db: OfflineDatabase, userId: string): Promise<OutboxOp[]> {
  return db.outbox
    .where('[userId+scope+seq]')
    .between([userId], [userId, []])
    .toArray();
}

// The user's operations of one scope, in their order.
export function scopeOperations(db: OfflineDatabase, userId: string, scope: string) {
  return db.outbox.where('[userId+scope+seq]').between([userId, scope], [userId, scope, []]);
}
