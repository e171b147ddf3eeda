// Puts the outbox and the saved chat cache to work in the page. The wiring holds the offline
// database code, so it is loaded after the first page, not with it.
import { useQueryClient } from '@tanstack/react-query';
import { useStore } from 'jotai';
import { useEffect, type ReactNode } from 'react';
import { useAuth } from '../session/auth-context';

type Wiring = typeof import('./offline-wiring');

const loadWiring = (): Promise<Wiring> => import('./offline-wiring');

// Runs a wiring step once its module has loaded; the cleanup also covers a step that had not
// started yet when the effect ended.
function useWiring(step: ((wiring: Wiring) => () => void) | null, deps: unknown[]): void {
  useEffect(() => {
    if (!step) return;
    let stop: (() => void) | null = null;
    let ended = false;
    loadWiring()
      .then((wiring) => {
        if (!ended) stop = step(wiring);
      })
      .catch((error: unknown) => console.error('Offline wiring failed to load:', error));
    return () => {
      ended = true;
      stop?.();
    };
  }, deps);
}

export function OfflineProvider({ children }: { children: ReactNode }) {
  const client = useQueryClient();
  const store = useStore();
  const userId = useAuth().user?.id ?? null;

  useWiring((wiring) => wiring.wireOutbox(client, store), [client, store]);
  useWiring(userId ? (wiring) => wiring.wirePersister(client, userId) : null, [client, userId]);
  useWiring(userId ? (wiring) => wiring.wireWaitingWrites(client, userId) : null, [client, userId]);
  useWiring(userId ? (wiring) => wiring.wireResync(client, store, userId) : null, [client, store, userId]);

  return children;
}
