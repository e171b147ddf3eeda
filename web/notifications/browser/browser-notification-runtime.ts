// Runs presenter, engine and stream while this tab leads, and only then. A failed start is torn
// down and tried again with backoff; a generation counter makes a torn-down start harmless.
import type { NotificationActionType } from '../../app/contracts/notifications/actions';
import type { PresentationHandle } from '../engine/engine-dependencies';
import type { BrowserNotificationItem, CardSource } from './browser-notification-presenter';

export interface RuntimeParts {
  presenter: CardSource & { destroy(): void };
  engine: {
    drain(organizationId?: string): Promise<void>;
    perform(handle: PresentationHandle, action: NotificationActionType): Promise<void>;
    dismiss(handle: PresentationHandle): Promise<void>;
    dispose(): void;
  };
  stream: { start(): Promise<void>; stop(): void };
}

export interface RestartTimer {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const MAX_RESTART_DELAY_MS = 30000;

export function restartDelayMs(failures: number): number {
  return Math.min(1000 * 2 ** (failures - 1), MAX_RESTART_DELAY_MS);
}

const pageTimer: RestartTimer = {
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

// The cards follow whichever presenter exists; without one there are none.
class FollowingCardSource implements CardSource {
  readonly #listeners = new Set<() => void>();
  #source: CardSource | null = null;
  #unsubscribe: (() => void) | null = null;
  readonly #empty: BrowserNotificationItem[] = [];

  point(source: CardSource | null): void {
    this.#unsubscribe?.();
    this.#source = source;
    this.#unsubscribe = source?.subscribe(() => this.#tell()) ?? null;
    this.#tell();
  }

  items(): BrowserNotificationItem[] {
    return this.#source?.items() ?? this.#empty;
  }

  subscribe(listener: () => void): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  #tell(): void {
    for (const listener of this.#listeners) listener();
  }
}

export class BrowserNotificationRuntime {
  readonly presenter: CardSource;
  readonly #cards: FollowingCardSource;
  readonly #organizationId: string;
  readonly #build: () => RuntimeParts;
  readonly #timer: RestartTimer;
  #current: RuntimeParts | null = null;
  #generation = 0;
  #failures = 0;
  #restart: unknown = null;
  #disposed = false;

  constructor(organizationId: string, build: () => RuntimeParts, timer: RestartTimer = pageTimer) {
    this.#organizationId = organizationId;
    this.#build = build;
    this.#timer = timer;
    this.#cards = new FollowingCardSource();
    this.presenter = this.#cards;
  }

  setOwned(owned: boolean): void {
    if (this.#disposed) return;
    if (owned) {
      if (!this.#current && this.#restart === null) void this.#startRuntime();
      return;
    }
    this.#cancelRestart();
    this.#failures = 0;
    this.#tearDown();
  }

  async perform(handle: PresentationHandle, action: NotificationActionType): Promise<void> {
    await this.#current?.engine.perform(handle, action);
  }

  async dismiss(handle: PresentationHandle): Promise<void> {
    await this.#current?.engine.dismiss(handle);
  }

  dispose(): void {
    if (this.#disposed) return;
    this.#cancelRestart();
    this.#tearDown();
    this.#disposed = true;
  }

  async #startRuntime(): Promise<void> {
    const generation = ++this.#generation;
    let parts: RuntimeParts;
    try {
      parts = this.#build();
    } catch (error) {
      this.#failed(generation, error);
      return;
    }
    this.#current = parts;
    this.#cards.point(parts.presenter);
    try {
      await parts.engine.drain(this.#organizationId);
      if (generation !== this.#generation) return;
      await parts.stream.start();
      if (generation === this.#generation) this.#failures = 0;
    } catch (error) {
      this.#failed(generation, error);
    }
  }

  #failed(generation: number, error: unknown): void {
    if (generation !== this.#generation) return;
    console.warn('Browser notification runtime failed to start', error);
    this.#tearDown();
    this.#failures += 1;
    this.#restart = this.#timer.setTimeout(() => {
      this.#restart = null;
      void this.#startRuntime();
    }, restartDelayMs(this.#failures));
  }

  #cancelRestart(): void {
    if (this.#restart === null) return;
    this.#timer.clearTimeout(this.#restart);
    this.#restart = null;
  }

  #tearDown(): void {
    this.#generation += 1;
    const parts = this.#current;
    this.#current = null;
    if (!parts) return;
    parts.stream.stop();
    parts.engine.dispose();
    parts.presenter.destroy();
    this.#cards.point(null);
  }
}
