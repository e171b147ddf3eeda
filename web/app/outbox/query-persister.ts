// The saved chat query cache: each saved query is one row per person in the offline database,
// restored as the query's first answer after a restart and refetched at once.
import type { Query, QueryClient, QueryPersister } from '@tanstack/react-query';
import { experimental_createQueryPersister, type AsyncStorage } from '@tanstack/react-query-persist-client';
import { isPersistedChatKey } from '../chat/keys';
import { offlineDatabase, type OfflineDatabase } from './offline-database';

export const QUERY_CACHE_BUSTER = 'v3';
export const QUERY_CACHE_MAX_AGE_MS = 7 * 24 * 60 * 60 * 1000;

export interface PersisterDependencies {
  database(): OfflineDatabase;
  now(): number;
}

const browserDependencies: PersisterDependencies = { database: offlineDatabase, now: () => Date.now() };

const rowKey = (userId: string, storageKey: string) => `${userId}:${storageKey}`;

function personStorage(userId: string, deps: PersisterDependencies): AsyncStorage<string> {
  return {
    async getItem(storageKey) {
      const row = await deps.database().rqCache.get(rowKey(userId, storageKey));
      // Rows of another format or age stay until the purge at the next start.
      if (!row || row.buster !== QUERY_CACHE_BUSTER || deps.now() - row.dateUpdated > QUERY_CACHE_MAX_AGE_MS) return null;
      return row.state;
    },
    // A failed save is not reported: the query simply is not restored next time.
    async setItem(storageKey, state) {
      await deps
        .database()
        .rqCache.put({ key: rowKey(userId, storageKey), userId, state, dateUpdated: deps.now(), buster: QUERY_CACHE_BUSTER })
        .catch(() => undefined);
    },
    async removeItem(storageKey) {
      await deps.database().rqCache.delete(rowKey(userId, storageKey));
    },
  };
}

export interface ChatQueryPersister {
  // Every query's default persister: restore-or-fetch.
  persisterFn: QueryPersister;
  saveNow(query: Query): Promise<void>;
  // Gives a saved query that is still without data its saved answer, outside any fetch.
  restoreInto(client: QueryClient, query: Query): Promise<void>;
}

export function createChatQueryPersister(userId: string, deps: PersisterDependencies = browserDependencies): ChatQueryPersister {
  const persister = experimental_createQueryPersister<string>({
    storage: personStorage(userId, deps),
    buster: '',
    maxAge: QUERY_CACHE_MAX_AGE_MS,
    // Refetched here instead: the library's own refetch after a restore drops its promise, so a
    // failed refetch (a session that ended meanwhile) became an unhandled rejection.
    refetchOnRestore: false,
    filters: { predicate: (query) => isPersistedChatKey(query.queryKey) },
  });
  // The persister is built on the same query core one patch release apart; only its types differ.
  const restoreOrFetch = persister.persisterFn as unknown as QueryPersister;
  const persisterFn: QueryPersister = async (queryFn, context, query) => {
    let fetched = false;
    const data = await restoreOrFetch(
      (queryContext) => {
        fetched = true;
        return queryFn(queryContext);
      },
      context,
      query,
    );
    // A restored answer is refetched at once; a failure lands in the query's own state.
    if (!fetched) setTimeout(() => void query.fetch().catch(() => undefined), 0);
    return data;
  };
  return {
    persisterFn,
    saveNow: (query) => persister.persistQuery(query as never),
    restoreInto: (client, query) =>
      new Promise<void>((done) => {
        const restore = (stored: { state: { data?: unknown; dataUpdatedAt: number } }) => {
          if (query.state.data === undefined) client.setQueryData(query.queryKey, stored.state.data, { updatedAt: stored.state.dataUpdatedAt });
          done();
        };
        persister.retrieveQuery(query.queryHash, restore).then(
          (data) => data === undefined && done(),
          () => done(),
        );
      }),
  };
}

export async function purgeStaleQueryCache(deps: PersisterDependencies = browserDependencies): Promise<void> {
  const oldest = deps.now() - QUERY_CACHE_MAX_AGE_MS;
  await deps
    .database()
    .rqCache.filter((row) => row.buster !== QUERY_CACHE_BUSTER || row.dateUpdated < oldest)
    .delete();
}

export async function clearPersistedQueries(userId: string, deps: PersisterDependencies = browserDependencies): Promise<void> {
  await deps.database().rqCache.where('userId').equals(userId).delete();
}
