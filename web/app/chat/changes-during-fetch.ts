// A fetch of a conversation's messages lands with what it read before it began: an older or
// newer page is added to the pages the entry had then, a first load or reload is the service's
// state of that moment. A change made to the entry in between (a delivered send, a live message,
// a deletion) would vanish under that answer, so it is made again on it. Every change given here
// must leave an entry that already shows it as it is.
import type { Query, QueryCache, QueryClient, QueryKey } from '@tanstack/react-query';
import type { MessagesEntry } from './cache';

export type EntryChange = (entry: MessagesEntry) => MessagesEntry;

const waiting = new WeakMap<Query, EntryChange[]>();
const followed = new WeakSet<QueryCache>();

function follow(client: QueryClient): void {
  const cache = client.getQueryCache();
  if (followed.has(cache)) return;
  followed.add(cache);
  cache.subscribe((event) => {
    if (event.type !== 'updated') return;
    const { query, action } = event;
    const changes = waiting.get(query);
    if (!changes) return;
    if (action.type === 'success' && !action.manual) {
      waiting.delete(query);
      const again = (entry: MessagesEntry) => changes.reduce((changed, change) => change(changed), entry);
      client.setQueryData<MessagesEntry>(query.queryKey, (entry) => (entry === undefined ? entry : again(entry)));
    } else if (query.state.fetchStatus === 'idle') {
      // Failed or cancelled: the entry kept what it had, changes included.
      waiting.delete(query);
    }
  });
}

// Makes the change now when the entry holds data, and again on the answer of a fetch under way.
export function changeEntry(client: QueryClient, query: Query, change: EntryChange): void {
  if (query.state.data !== undefined) client.setQueryData<MessagesEntry>(query.queryKey, (entry) => (entry === undefined ? entry : change(entry)));
  if (query.state.fetchStatus === 'idle') return;
  follow(client);
  waiting.set(query, [...(waiting.get(query) ?? []), change]);
}

export function changeEntryByKey(client: QueryClient, queryKey: QueryKey, change: EntryChange): void {
  const query = client.getQueryCache().find({ queryKey, exact: true });
  if (query) changeEntry(client, query, change);
}
