// Several tabs of one browser for election tests: one local storage whose changes reach the other
// tabs as storage events, one broadcast bus, and the page's (faked) timers. A tab can crash: it
// then neither runs timers nor hears anything, and releases nothing.
import type { ElectionChannel, ElectionClock, ElectionStorage } from './election-ports';
import { NotificationLeaderElection, type NotificationLeaderElectionOptions } from './notification-leader-election';
import type { FocusedTarget } from './tab-lease';

export interface WorldTab {
  election: NotificationLeaderElection;
  changes: boolean[];
  visible: boolean;
  focused: FocusedTarget | null;
  crash(): void;
}

export class ElectionWorld {
  readonly data = new Map<string, string>();
  readonly #storageListeners = new Map<string, (key: string | null) => void>();
  readonly #channelListeners = new Map<string, (message: unknown) => void>();
  readonly #crashed = new Set<string>();
  readonly posted: unknown[] = [];
  writes = 0;

  tab(tabId: string, options: { sessionId?: string; visible?: boolean; storage?: boolean } = {}): WorldTab {
    const world = this;
    const state: WorldTab = {
      election: undefined as unknown as NotificationLeaderElection,
      changes: [],
      visible: options.visible ?? true,
      focused: null,
      crash: () => world.#crashed.add(tabId),
    };
    state.election = this.election(
      tabId,
      {
        sessionId: options.sessionId ?? 'session-1',
        focusedTarget: () => state.focused,
        onLeadershipChange: (leader) => state.changes.push(leader),
      },
      () => state.visible,
      options.storage !== false,
    );
    return state;
  }

  // An election of this world for an owner that brings its own callbacks.
  election(tabId: string, owner: NotificationLeaderElectionOptions, visible: () => boolean, withStorage = true): NotificationLeaderElection {
    return new NotificationLeaderElection({
      ...owner,
      tabId,
      visibility: visible,
      clock: this.#clockFor(tabId),
      storage: withStorage ? this.#storageFor(tabId) : null,
      channel: this.#channelFor(tabId),
      subscribeToStorageChanges: (listener) => {
        this.#storageListeners.set(tabId, listener);
        return () => this.#storageListeners.delete(tabId);
      },
    });
  }

  #alive(tabId: string): boolean {
    return !this.#crashed.has(tabId);
  }

  #clockFor(tabId: string): ElectionClock {
    return {
      now: () => Date.now(),
      setTimeout: (callback, ms) => setTimeout(() => this.#alive(tabId) && callback(), ms),
      clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    };
  }

  // Browsers tell the other documents of a change, never the writer, and only when the value changed.
  #storageFor(tabId: string): ElectionStorage {
    const announce = (key: string) => {
      for (const [other, listener] of this.#storageListeners) {
        if (other !== tabId) setTimeout(() => this.#alive(other) && listener(key), 0);
      }
    };
    return {
      getItem: (key) => this.data.get(key) ?? null,
      setItem: (key, value) => {
        if (this.data.get(key) === value) return;
        this.writes += 1;
        this.data.set(key, value);
        announce(key);
      },
      removeItem: (key) => {
        if (!this.data.delete(key)) return;
        announce(key);
      },
    };
  }

  #channelFor(tabId: string): ElectionChannel {
    return {
      postMessage: (message) => {
        if (!this.#alive(tabId)) return;
        this.posted.push(message);
        const copy = structuredClone(message);
        for (const [other, listener] of this.#channelListeners) {
          if (other !== tabId) setTimeout(() => this.#alive(other) && listener(copy), 0);
        }
      },
      subscribe: (listener) => {
        this.#channelListeners.set(tabId, listener);
        return () => this.#channelListeners.delete(tabId);
      },
      close: () => this.#channelListeners.delete(tabId),
    };
  }
}
