// What the leader election needs of the page, so tests can hand in one shared fake for many tabs.

export interface ElectionClock {
  now(): number;
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface ElectionStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export interface ElectionChannel {
  postMessage(message: unknown): void;
  // Messages of the other tabs; the sender never receives its own.
  subscribe(listener: (message: unknown) => void): () => void;
  close(): void;
}

// Called with the changed key (null when the whole storage was cleared).
export type SubscribeToStorageChanges = (listener: (key: string | null) => void) => () => void;

export const LEADER_CHANNEL_NAME = 'qiro-notification-leader';

export const pageClock: ElectionClock = {
  now: () => Date.now(),
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export function pageStorage(): ElectionStorage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function pageChannel(name: string = LEADER_CHANNEL_NAME): ElectionChannel | null {
  if (typeof BroadcastChannel === 'undefined') return null;
  const channel = new BroadcastChannel(name);
  return {
    postMessage: (message) => channel.postMessage(message),
    subscribe: (listener) => {
      const handler = (event: MessageEvent) => listener(event.data);
      channel.addEventListener('message', handler);
      return () => channel.removeEventListener('message', handler);
    },
    close: () => channel.close(),
  };
}

export const pageStorageChanges: SubscribeToStorageChanges = (listener) => {
  const handler = (event: StorageEvent) => listener(event.key);
  window.addEventListener('storage', handler);
  return () => window.removeEventListener('storage', handler);
};

export const documentVisible = (): boolean => typeof document === 'undefined' || document.visibilityState !== 'hidden';
