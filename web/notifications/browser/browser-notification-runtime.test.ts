// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BrowserNotificationRuntime, type RuntimeParts } from './browser-notification-runtime';

interface Built {
  parts: RuntimeParts;
  log: string[];
}

function setUp(drainResults: ('ok' | 'fail' | 'hang')[]) {
  const built: Built[] = [];
  const hanging: (() => void)[] = [];
  const build = (): RuntimeParts => {
    const log: string[] = [];
    const outcome = drainResults[built.length] ?? 'ok';
    const parts: RuntimeParts = {
      presenter: { items: () => [], subscribe: () => () => undefined, destroy: () => log.push('presenter destroyed') },
      engine: {
        drain: async () => {
          log.push('drained');
          if (outcome === 'fail') throw new Error('store unavailable');
          if (outcome === 'hang') await new Promise<void>((resolve) => hanging.push(resolve));
        },
        perform: async () => void log.push('performed'),
        dismiss: async () => void log.push('dismissed'),
        dispose: () => log.push('engine disposed'),
      },
      stream: { start: async () => void log.push('stream started'), stop: () => log.push('stream stopped') },
    };
    built.push({ parts, log });
    return parts;
  };
  const runtime = new BrowserNotificationRuntime('acme.example', build);
  return { runtime, built, releaseDrains: () => hanging.forEach((release) => release()) };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

// Times at which runtimes were built, relative to the first.
async function buildTimes(runtime: BrowserNotificationRuntime, built: Built[], horizonMs: number): Promise<number[]> {
  const start = Date.now();
  const times: number[] = [];
  let seen = built.length;
  runtime.setOwned(true);
  for (let elapsed = 0; elapsed <= horizonMs; elapsed += 250) {
    await vi.advanceTimersByTimeAsync(elapsed === 0 ? 0 : 250);
    while (seen < built.length) {
      times.push(Date.now() - start);
      seen += 1;
    }
  }
  return times;
}

describe('browser notification runtime', () => {
  it('drains and starts the stream when the tab leads, and tears everything down when it stops leading', async () => {
    const { runtime, built } = setUp([]);
    runtime.setOwned(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(built[0]!.log).toEqual(['drained', 'stream started']);
    await runtime.perform({ id: 'browser-notification-1' }, 'open-target');
    runtime.setOwned(false);
    expect(built[0]!.log.slice(2)).toEqual(['performed', 'stream stopped', 'engine disposed', 'presenter destroyed']);
    await runtime.perform({ id: 'browser-notification-1' }, 'open-target');
    expect(built[0]!.log.filter((entry) => entry === 'performed')).toHaveLength(1);
  });

  it('waits 1000, 2000 and 4000 ms after three failures, and a success resets the count', async () => {
    const { runtime, built } = setUp(['fail', 'fail', 'fail', 'ok']);
    expect(await buildTimes(runtime, built, 10_000)).toEqual([0, 1000, 3000, 7000]);
    expect(built[0]!.log).toEqual(['drained', 'stream stopped', 'engine disposed', 'presenter destroyed']);
    expect(built[3]!.log).toEqual(['drained', 'stream started']);
    // After the success, a lost and regained leadership that fails again waits 1000 ms.
    const again = setUp(['ok', 'fail', 'ok']);
    again.runtime.setOwned(true);
    await vi.advanceTimersByTimeAsync(0);
    again.runtime.setOwned(false);
    expect(await buildTimes(again.runtime, again.built, 2000)).toEqual([0, 1000]);
  });

  it('cancels a pending restart when leadership is lost', async () => {
    const { runtime, built } = setUp(['fail']);
    runtime.setOwned(true);
    await vi.advanceTimersByTimeAsync(0);
    runtime.setOwned(false);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(built).toHaveLength(1);
  });

  it('makes a start that was overtaken by a leadership change harmless', async () => {
    const { runtime, built, releaseDrains } = setUp(['hang', 'hang']);
    runtime.setOwned(true);
    runtime.setOwned(false);
    runtime.setOwned(true);
    releaseDrains();
    await vi.advanceTimersByTimeAsync(0);
    expect(built[0]!.log).toEqual(['drained', 'stream stopped', 'engine disposed', 'presenter destroyed']);
    expect(built[1]!.log).toEqual(['drained', 'stream started']);
    runtime.dispose();
    runtime.setOwned(true);
    expect(built).toHaveLength(2);
    expect(built[1]!.log.at(-1)).toBe('presenter destroyed');
  });
});
