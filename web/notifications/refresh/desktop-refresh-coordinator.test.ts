import { afterEach, describe, expect, it, vi } from 'vitest';
import { RENEWAL_ANSWER_WAIT_MS } from '../../app/api/renewal-answer';
import { createFakeHostBridge } from '../../desktop/host-bridge-fake';
import {
  DesktopRefreshCoordinator,
  SESSION_DISAPPEARED_MESSAGE,
  TIMED_OUT_MESSAGE,
  type RefreshRun,
} from './desktop-refresh-coordinator';
import { hostRefreshLeasePort, type RefreshLeasePort } from './refresh-lease-port';

function leasePort(acquire: (attempt: number) => boolean) {
  let attempts = 0;
  const calls: string[] = [];
  const port: RefreshLeasePort = {
    tryAcquire: vi.fn(async (organizationId, ownerId, leaseMs) => {
      calls.push(`acquire ${organizationId} ${ownerId} ${leaseMs}`);
      return acquire(attempts++);
    }),
    release: vi.fn(async (organizationId, ownerId) => {
      calls.push(`release ${organizationId} ${ownerId}`);
    }),
  };
  return { port, calls };
}

function coordinator(port: RefreshLeasePort) {
  return new DesktopRefreshCoordinator(port, { newOwnerId: () => 'owner-1', sleep: () => Promise.resolve() });
}

function request(overrides: Partial<RefreshRun<string>> = {}): RefreshRun<string> {
  return {
    organizationId: 'acme.example',
    observedRefreshToken: 'r1',
    readLatest: () => ({ refreshToken: 'r1', value: 'stored' }),
    rotate: vi.fn(async () => 'rotated'),
    ...overrides,
  };
}

afterEach(() => vi.useRealTimers());

describe('DesktopRefreshCoordinator', () => {
  it('rotates once under the lease and releases it, also when the rotation fails', async () => {
    const { port, calls } = leasePort(() => true);
    expect(await coordinator(port).run(request())).toBe('rotated');
    expect(calls).toEqual(['acquire acme.example owner-1 10000', 'release acme.example owner-1']);
    const failing = request({ rotate: () => Promise.reject(new Error('refresh refused')) });
    await expect(coordinator(port).run(failing)).rejects.toThrow('refresh refused');
    expect(calls.at(-1)).toBe('release acme.example owner-1');
  });

  it('uses the session another window stored while it waited, without rotating or releasing', async () => {
    const { port, calls } = leasePort(() => false);
    let reads = 0;
    const run = request({ readLatest: () => (++reads < 4 ? { refreshToken: 'r1', value: 'old' } : { refreshToken: 'r2', value: 'theirs' }) });
    expect(await coordinator(port).run(run)).toBe('theirs');
    expect(run.rotate).not.toHaveBeenCalled();
    expect(calls.filter((call) => call.startsWith('release'))).toEqual([]);
    expect(calls).toHaveLength(4);
  });

  it('holding the lease, takes an already newer session instead of rotating, and releases', async () => {
    const { port, calls } = leasePort(() => true);
    const run = request({ readLatest: () => ({ refreshToken: 'r2', value: 'newer' }) });
    expect(await coordinator(port).run(run)).toBe('newer');
    expect(run.rotate).not.toHaveBeenCalled();
    expect(calls.at(-1)).toBe('release acme.example owner-1');
  });

  it('fails when the session vanished under the lease', async () => {
    const { port, calls } = leasePort(() => true);
    await expect(coordinator(port).run(request({ readLatest: () => null }))).rejects.toThrow(SESSION_DISAPPEARED_MESSAGE);
    expect(calls.at(-1)).toBe('release acme.example owner-1');
  });

  // As long as the holder may wait for its rotation's answer, and a little more: a window that
  // gave up sooner could not end a session the holder's late answer brings (a sign-out).
  it('gives up after 900 refused attempts, 50 ms apart', async () => {
    const { port } = leasePort(() => false);
    await expect(coordinator(port).run(request())).rejects.toThrow(TIMED_OUT_MESSAGE);
    expect(port.tryAcquire).toHaveBeenCalledTimes(Math.ceil((RENEWAL_ANSWER_WAIT_MS + 5000) / 50));
    expect(port.tryAcquire).toHaveBeenCalledTimes(900);
  });

  it('renews the lease every 3333 ms during a long rotation', async () => {
    vi.useFakeTimers();
    const { port, calls } = leasePort(() => true);
    const run = request({ rotate: () => new Promise((resolve) => setTimeout(() => resolve('slow'), 9000)) });
    const result = coordinator(port).run(run);
    await vi.advanceTimersByTimeAsync(9000);
    expect(await result).toBe('slow');
    expect(calls.filter((call) => call.startsWith('acquire'))).toHaveLength(3);
    expect(calls.at(-1)).toBe('release acme.example owner-1');
  });

  it('ends at once with a lease command error, passing the host text on', async () => {
    const bridge = createFakeHostBridge();
    bridge.failNext('refresh lease access denied for this window');
    const run = new DesktopRefreshCoordinator(hostRefreshLeasePort(bridge)).run(request());
    await expect(run).rejects.toBe('refresh lease access denied for this window');
    expect(bridge.calls).toEqual([
      { command: 'try_acquire_refresh_lease', args: { organizationId: 'acme.example', ownerId: expect.any(String), leaseMs: 10000 } },
    ]);
  });
});
