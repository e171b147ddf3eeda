import 'fake-indexeddb/auto';
import { Dexie } from 'dexie';
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  clearPersistedQueries,
  closeOfflineDatabase,
  countUserOps,
  installOutboxReplay,
  OFFLINE_DATABASE_NAME,
  runReplayAsLeader,
} from './user-outbox';

afterEach(async () => {
  installOutboxReplay(null);
  closeOfflineDatabase();
  await Dexie.delete(OFFLINE_DATABASE_NAME);
});

// Rows as the outbox and the query persister write them.
async function seed() {
  const db = new Dexie(OFFLINE_DATABASE_NAME);
  db.version(1).stores({
    outbox: 'opId, userId, scope, status, [userId+scope+seq], [userId+type+entityId]',
    rqCache: 'key, userId, dateUpdated',
  });
  await db.table('outbox').bulkAdd([
    { opId: 'o1', userId: 'alice', scope: 'c1', status: 'pending', seq: 1, type: 'chat.send', entityId: 'm1' },
    { opId: 'o2', userId: 'alice', scope: 'c1', status: 'failed', seq: 2, type: 'chat.edit', entityId: 'm1' },
    { opId: 'o3', userId: 'bob', scope: 'c2', status: 'pending', seq: 3, type: 'chat.send', entityId: 'm2' },
  ]);
  await db.table('rqCache').bulkAdd([
    { key: 'alice:tanstack-query-a', userId: 'alice', dateUpdated: 1, state: '{}', buster: 'v3' },
    { key: 'bob:tanstack-query-a', userId: 'bob', dateUpdated: 1, state: '{}', buster: 'v3' },
  ]);
  return db;
}

describe('the outbox as sign-out sees it', () => {
  it("counts one person's operations in any status and removes only their saved cache", async () => {
    const db = await seed();
    expect(await countUserOps('alice')).toBe(2);
    expect(await countUserOps('carol')).toBe(0);
    await clearPersistedQueries('alice');
    expect((await db.table('rqCache').toArray()).map((row) => row.key)).toEqual(['bob:tanstack-query-a']);
    expect(await db.table('outbox').count()).toBe(3);
    db.close();
  });

  it('hands a replay to the delivery the outbox installed, and delivers nothing without one', async () => {
    await expect(runReplayAsLeader('alice')).resolves.toBeUndefined();
    const deliver = vi.fn(async () => undefined);
    installOutboxReplay(deliver);
    await runReplayAsLeader('alice');
    expect(deliver).toHaveBeenCalledWith('alice');
  });
});
