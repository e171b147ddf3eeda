// What sign-out and the lost-session handling need of the offline outbox, for one person: how
// many of their queued writes wait, one delivery of them, and the removal of their saved query
// cache. Counting and removal work on the offline database directly; delivery needs the
// outbox's handlers and leader lock, so the outbox installs it (installOutboxReplay) when it
// loads. Until then a replay delivers nothing and the writes stay queued for the next sign-in.
// The database code is loaded on first use, not with the first page.
import type { Dexie, EntityTable } from 'dexie';

export const OFFLINE_DATABASE_NAME = 'qiro-offline';

interface OutboxRow {
  opId: string;
  userId: string;
  scope: string;
  status: string;
}

interface QueryCacheRow {
  key: string;
  userId: string;
  dateUpdated: number;
}

type OfflineDatabase = Dexie & {
  outbox: EntityTable<OutboxRow, 'opId'>;
  rqCache: EntityTable<QueryCacheRow, 'key'>;
};

let database: OfflineDatabase | null = null;

// Declared once; it opens on its first use.
async function offlineDatabase(): Promise<OfflineDatabase> {
  if (database) return database;
  const { Dexie: Database } = await import('dexie');
  if (!database) {
    const db = new Database(OFFLINE_DATABASE_NAME) as OfflineDatabase;
    db.version(1).stores({
      outbox: 'opId, userId, scope, status, [userId+scope+seq], [userId+type+entityId]',
      rqCache: 'key, userId, dateUpdated',
    });
    database = db;
  }
  return database;
}

export type OutboxReplay = (userId: string) => Promise<void>;

let replay: OutboxReplay | null = null;

export function installOutboxReplay(run: OutboxReplay | null): void {
  replay = run;
}

// The person's operations in any status.
export async function countUserOps(userId: string): Promise<number> {
  return (await offlineDatabase()).outbox.where('userId').equals(userId).count();
}

export async function runReplayAsLeader(userId: string): Promise<void> {
  await replay?.(userId);
}

export async function clearPersistedQueries(userId: string): Promise<void> {
  await (await offlineDatabase()).rqCache.where('userId').equals(userId).delete();
}

// For tests: forget the declared database so the next use opens it afresh.
export function closeOfflineDatabase(): void {
  database?.close();
  database = null;
}
