// The connection state the whole chat shows: the browser's online flag and the socket's status.
import { onlineManager } from '@tanstack/react-query';
import { atom, type createStore } from 'jotai';

export type SocketStatus = 'closed' | 'connecting' | 'open';
export type ConnState = 'online' | 'reconnecting' | 'offline';

export const socketStatusAtom = atom<SocketStatus>('closed');
export const browserOnlineAtom = atom<boolean>(globalThis.navigator?.onLine !== false);

export const connStateAtom = atom<ConnState>((get) => {
  if (!get(browserOnlineAtom)) return 'offline';
  return get(socketStatusAtom) === 'open' ? 'online' : 'reconnecting';
});

type Store = ReturnType<typeof createStore>;

// The query client's online manager follows the browser's flag alone, told again on every change
// of either input.
export function startOnlineWatch(store: Store, target: Window = window): () => void {
  const tell = () => onlineManager.setOnline(store.get(browserOnlineAtom));
  const set = (online: boolean) => () => store.set(browserOnlineAtom, online);
  const toOnline = set(true);
  const toOffline = set(false);
  store.set(browserOnlineAtom, target.navigator.onLine !== false);
  const unsubscribe = store.sub(connStateAtom, tell);
  const unsubscribeStatus = store.sub(socketStatusAtom, tell);
  target.addEventListener('online', toOnline);
  target.addEventListener('offline', toOffline);
  tell();
  return () => {
    unsubscribe();
    unsubscribeStatus();
    target.removeEventListener('online', toOnline);
    target.removeEventListener('offline', toOffline);
  };
}
