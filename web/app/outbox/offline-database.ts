// The offline database shared by every tab of the origin: the outbox's operations and the saved
// chat query cache, one row per query and person.
import { Dexie, type EntityTable } from 'dexie';

export const OFFLINE_DATABASE_NAME = 'qiro-offline';

export type OutboxStatus = 'pending' | 'inflight' | 'failed';

export interface OutboxOp<Payload = unknown> {
  opId: string;
  type: string;
  entityId: string;
  scope: string;
  userId: string;
  payload: Payload;
  seq: number;
  status: OutboxStatus;
  attempts: number;
  nextAttemptAt: number;
  lastError?: string;
}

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
