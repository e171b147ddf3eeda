// A person's cached notification data, and the generation counter that keeps late answers out:
// an answer requested for a person under an older generation is not written into the cache.
import type { QueryClient } from '@tanstack/react-query';

const generations = new WeakMap<QueryClient, Map<string, number>>();

function countersOf(client: QueryClient): Map<string, number> {
  let counters = generations.get(client);
  if (!counters) {
    counters = new Map();
    generations.set(client, counters);
  }
  return counters;
}

export function personGeneration(client: QueryClient, personId: string): number {
  return countersOf(client).get(personId) ?? 0;
}

export function dropPersonQueries(client: QueryClient, personId: string): void {
  const counters = countersOf(client);
  counters.set(personId, (counters.get(personId) ?? 0) + 1);
  const filters = { queryKey: ['notifications', personId] };
  void client.cancelQueries(filters);
  client.removeQueries(filters);
}
