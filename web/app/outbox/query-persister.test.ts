import 'fake-indexeddb/auto';
import { QueryClient, type QueryKey } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { chatKeys } from '../chat/keys';
import { openOfflineDatabase, type OfflineDatabase } from './offline-database';
import { clearPersistedQueries, createChatQueryPersister, purgeStaleQueryCache, QUERY_CACHE_MAX_AGE_MS } from './query-persister';

let db: OfflineDatabase;
let now: number;
// Bound to this test's database: a save that lands after its test ends goes nowhere else.
const deps = () => {
  const own = db;
  return { database: () => own, now: () => now };
};

beforeEach(() => {
  db = openOfflineDatabase(`qiro-offline-persist-${Math.random()}`);
  now = Date.now();
});
afterEach(async () => {
  await db.delete();
});

function clientFor(userId: string) {
  const persister = createChatQueryPersister(userId, deps());
  return new QueryClient({ defaultOptions: { queries: { retry: false, persister: persister.persisterFn } } });
}

async function fetchThrough(client: QueryClient, key: QueryKey, answer: unknown) {
  const queryFn = vi.fn(async () => answer);
  const first = await client.fetchQuery({ queryKey: key, queryFn });
  return { first, queryFn };
}

describe('the saved chat cache', () => {
  it('saves a fetched list and gives it back first after a restart, then asks the service again', async () => {
    const key = chatKeys.conversations();
    await fetchThrough(clientFor('alice'), key, ['saved']);
    await vi.waitFor(async () => expect(await db.rqCache.count()).toBe(1));
    const row = (await db.rqCache.toArray())[0]!;
    expect(row).toMatchObject({ userId: 'alice', buster: 'v3' });
    expect(row.key.startsWith('alice:tanstack-query-')).toBe(true);

    const restarted = clientFor('alice');
    const { first, queryFn } = await fetchThrough(restarted, key, ['fresh']);
    expect(first).toEqual(['saved']);
    await vi.waitFor(() => expect(restarted.getQueryData(key)).toEqual(['fresh']));
    expect(queryFn).toHaveBeenCalledTimes(1);
  });

  it('a restored list whose refetch fails keeps the saved answer and leaves no unhandled rejection', async () => {
    const key = chatKeys.conversations();
    await fetchThrough(clientFor('alice'), key, ['saved']);
    await vi.waitFor(async () => expect(await db.rqCache.count()).toBe(1));
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    try {
      const restarted = clientFor('alice');
      const queryFn = vi.fn(async () => {
        throw new Error('session ended');
      });
      expect(await restarted.fetchQuery({ queryKey: key, queryFn })).toEqual(['saved']);
      await vi.waitFor(() => expect(restarted.getQueryState(key)?.status).toBe('error'));
      await new Promise((settle) => setTimeout(settle, 20));
      expect(restarted.getQueryData(key)).toEqual(['saved']);
      expect(unhandled).not.toHaveBeenCalled();
    } finally {
      process.off('unhandledRejection', unhandled);
    }
  });

  it('never saves message pages, and ignores a row older than 7 days', async () => {
    await fetchThrough(clientFor('alice'), chatKeys.messages('c1'), { pages: [] });
    await fetchThrough(clientFor('alice'), chatKeys.settings(), { dndEnabled: false });
    await vi.waitFor(async () => expect(await db.rqCache.count()).toBe(1));
    now += QUERY_CACHE_MAX_AGE_MS + 24 * 60 * 60 * 1000;
    const { first } = await fetchThrough(clientFor('alice'), chatKeys.settings(), { dndEnabled: true });
    expect(first).toEqual({ dndEnabled: true });
  });

  it('the purge removes old and foreign rows; sign-out removes only that person’s rows', async () => {
    await db.rqCache.bulkPut([
      { key: 'alice:a', userId: 'alice', state: '{}', dateUpdated: now, buster: 'v3' },
      { key: 'alice:b', userId: 'alice', state: '{}', dateUpdated: now - QUERY_CACHE_MAX_AGE_MS - 1, buster: 'v3' },
      { key: 'bob:a', userId: 'bob', state: '{}', dateUpdated: now, buster: 'v2' },
      { key: 'carol:a', userId: 'carol', state: '{}', dateUpdated: now, buster: 'v3' },
    ]);
    await purgeStaleQueryCache(deps());
    expect((await db.rqCache.toArray()).map((row) => row.key).sort()).toEqual(['alice:a', 'carol:a']);
    await clearPersistedQueries('alice', deps());
    expect((await db.rqCache.toArray()).map((row) => row.key)).toEqual(['carol:a']);
  });
});
