// Keeps the browser's notification store small: everything older than seven days is pruned at once
// and then every six hours.
export const RETENTION_MS = 7 * 24 * 60 * 60 * 1000;
export const PRUNE_INTERVAL_MS = 6 * 60 * 60 * 1000;

export interface RetentionOptions {
  now?(): number;
  setInterval?(callback: () => void, ms: number): unknown;
  clearInterval?(handle: unknown): void;
}

export function installRetention(store: { prune(before: string): Promise<void> }, options: RetentionOptions = {}): { stop(): void } {
  const now = options.now ?? Date.now;
  const setEvery = options.setInterval ?? ((callback, ms) => globalThis.setInterval(callback, ms));
  const clearEvery = options.clearInterval ?? ((handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>));
  let running = false;
  const prune = () => {
    if (running) return;
    running = true;
    store
      .prune(new Date(now() - RETENTION_MS).toISOString())
      .catch(() => undefined)
      .finally(() => {
        running = false;
      });
  };
  prune();
  const timer = setEvery(prune, PRUNE_INTERVAL_MS);
  return { stop: () => clearEvery(timer) };
}
