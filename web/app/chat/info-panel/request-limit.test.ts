// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { createRequestLimit } from './request-limit';

function deferred() {
  let resolve!: () => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<void>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('createRequestLimit', () => {
  it('keeps at most the limit in flight and starts the waiting ones in order as others end, failed or not', async () => {
    const run = createRequestLimit(10);
    const gates = Array.from({ length: 25 }, deferred);
    const started: number[] = [];
    let inFlight = 0;
    let peak = 0;
    const all = gates.map((gate, index) =>
      run(async () => {
        started.push(index);
        inFlight += 1;
        peak = Math.max(peak, inFlight);
        try {
          await gate.promise;
        } finally {
          inFlight -= 1;
        }
      }).catch(() => 'failed'),
    );
    await settle();
    expect(started).toEqual([...Array(10).keys()]);
    gates[0]?.reject(new Error('refused'));
    gates[1]?.resolve();
    await settle();
    expect(started.slice(10)).toEqual([10, 11]);
    gates.forEach((gate) => gate.resolve());
    await Promise.all(all);
    expect(started).toHaveLength(25);
    expect(peak).toBe(10);
  });

  it('drops a waiting task whose signal aborted and passes its turn on', async () => {
    const run = createRequestLimit(1);
    const gate = deferred();
    const first = run(() => gate.promise);
    const controller = new AbortController();
    let abortedRan = false;
    const aborted = run(async () => {
      abortedRan = true;
    }, controller.signal);
    const third = run(async () => 'third');
    controller.abort(new Error('gone'));
    gate.resolve();
    await first;
    await expect(aborted).rejects.toThrow('gone');
    await expect(third).resolves.toBe('third');
    expect(abortedRan).toBe(false);
  });
});
