// @vitest-environment node
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { installRetention, PRUNE_INTERVAL_MS, RETENTION_MS } from './store-retention';

beforeEach(() => vi.useFakeTimers({ now: Date.parse('2026-12-16T00:00:00.000Z') }));
afterEach(() => vi.useRealTimers());

it('prunes a week back at once and every six hours, never twice at a time, and stops', async () => {
  const cutoffs: string[] = [];
  let finish: () => void = () => undefined;
  const store = {
    prune: (before: string) => {
      cutoffs.push(before);
      return new Promise<void>((resolve, reject) => (finish = cutoffs.length === 1 ? resolve : () => reject(new Error('quota'))));
    },
  };
  const retention = installRetention(store);
  expect(cutoffs).toEqual([new Date(Date.now() - RETENTION_MS).toISOString()]);
  // The first prune still runs at the next turn: that turn is skipped.
  await vi.advanceTimersByTimeAsync(PRUNE_INTERVAL_MS);
  expect(cutoffs).toHaveLength(1);
  finish();
  await vi.advanceTimersByTimeAsync(PRUNE_INTERVAL_MS);
  expect(cutoffs.at(-1)).toBe('2026-12-09T12:00:00.000Z');
  finish();
  await vi.advanceTimersByTimeAsync(PRUNE_INTERVAL_MS);
  expect(cutoffs).toHaveLength(3);
  retention.stop();
  finish();
  await vi.advanceTimersByTimeAsync(PRUNE_INTERVAL_MS * 4);
  expect(cutoffs).toHaveLength(3);
});
