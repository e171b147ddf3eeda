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
      apply(client, query, (entry) => changes.reduce((changed, change) => change(changed), entry));
    } else if (query.state.fetchStatus === 'idle') {
      // Failed or cancelled: the entry kept what it had, changes included.
      waiting.delete(query);
    }
  });
}

// An entry the change leaves as it is is not written again, so its views do not render for it.
function apply(client: QueryClient, query: Query, change: EntryChange): void {
  const entry = query.state.data as MessagesEntry | undefined;
  if (entry === undefined) return;
  const changed = change(entry);
  if (changed !== entry) client.setQueryData<MessagesEntry>(query.queryKey, changed);
}

// Makes the change now when the entry holds data, and again on the answer of a fetch under way.
export function changeEntry(client: QueryClient, query: Query, change: EntryChange): void {
  apply(client, query, change);
  if (query.state.fetchStatus === 'idle') return;
  follow(client);
  waiting.set(query, [...(waiting.get(query) ?? []), change]);
}

export function changeEntryByKey(client: QueryClient, queryKey: QueryKey, change: EntryChange): void {
  const query = client.getQueryCache().find({ queryKey, exact: true });
  if (query) changeEntry(client, query, change);
}
