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

// Counters by name: a person's id, or a name of the caller's own for narrower cached data.
export function cacheGeneration(client: QueryClient, name: string): number {
  return countersOf(client).get(name) ?? 0;
}

export function raiseCacheGeneration(client: QueryClient, name: string): void {
  countersOf(client).set(name, cacheGeneration(client, name) + 1);
}

export function personGeneration(client: QueryClient, personId: string): number {
  return cacheGeneration(client, personId);
}

export function dropPersonQueries(client: QueryClient, personId: string): void {
  raiseCacheGeneration(client, personId);
  const filters = { queryKey: ['notifications', personId] };
  void client.cancelQueries(filters);
  client.removeQueries(filters);
}
