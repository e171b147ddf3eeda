// Two windows (the main window and the service window) refreshing one organisation over one
// lease table and one shared storage.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { StoredSession } from '../../app/session/session-store';
import { assertLeaseHeld, DesktopRefreshCoordinator, LEASE_LOST_MESSAGE, type RefreshRun } from './desktop-refresh-coordinator';
import { createFakeLeaseTable } from './lease-table-fake';
import { readOrganizationSession, writeOrganizationSession } from './organization-session-slots';
import type { RefreshLeasePort } from './refresh-lease-port';

const ORG = 'acme.example';
const session = (token: string): StoredSession => ({ access_token: `a-${token}`, refresh_token: token, expires_at: 100, user: { id: 'u1' } });

let rotations: string[];

const readSlot = () => readOrganizationSession(ORG, null);

// One window's refresh: read the slot, and under the lease send the observed token and store the answer.
function windowRefresh(
  coordinator: DesktopRefreshCoordinator,
  name: string,
  requestMs: number,
  read: () => StoredSession | null = readSlot,
): Promise<StoredSession> {
  const observed = read()!.refresh_token;
  const run: RefreshRun<StoredSession> = {
    organizationId: ORG,
    observedRefreshToken: observed,
    readLatest: () => {
      const latest = read();
      return latest ? { refreshToken: latest.refresh_token, value: latest } : null;
    },
    async rotate(lease) {
      rotations.push(`${name} sends ${observed}`);
      await new Promise((resolve) => setTimeout(resolve, requestMs));
      assertLeaseHeld(lease);
      const next = session(`${observed}+${name}`);
      writeOrganizationSession(ORG, null, next);
      return next;
    },
  };
  return coordinator.run(run);
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  rotations = [];
  writeOrganizationSession(ORG, null, session('r1'));
});
afterEach(() => vi.useRealTimers());

describe('two windows refreshing one organisation', () => {
  it.each([
    ['a quick rotation', 200],
    ['a rotation of 9 s', 9000],
  ])('rotate once with %s, and the other window takes the stored session', async (_name, requestMs) => {
    const table = createFakeLeaseTable();
    const main = windowRefresh(new DesktopRefreshCoordinator(table.port), 'main', requestMs);
    const service = windowRefresh(new DesktopRefreshCoordinator(table.port), 'service', requestMs);
    await vi.advanceTimersByTimeAsync(requestMs + 500);
    const [fromMain, fromService] = await Promise.all([main, service]);
    expect(rotations).toEqual(['main sends r1']);
    expect(fromService).toEqual(fromMain);
    expect(readOrganizationSession(ORG, null)).toEqual(session('r1+main'));
    expect(table.holder(ORG)).not.toBeNull();
    await vi.advanceTimersByTimeAsync(1000);
    expect(table.holder(ORG)).toBeNull();
  });

  it('rotates once when the other window sees the stored session late', async () => {
    const table = createFakeLeaseTable();
    // The service window's storage shows the main window's write 400 ms after it happened.
    let seen = readSlot();
    const lagging = () => {
      const now = readSlot();
      if (now?.refresh_token !== seen?.refresh_token) setTimeout(() => (seen = now), 400);
      return seen;
    };
    const main = windowRefresh(new DesktopRefreshCoordinator(table.port), 'main', 200);
    const service = windowRefresh(new DesktopRefreshCoordinator(table.port), 'service', 200, lagging);
    await vi.advanceTimersByTimeAsync(2000);
    const [fromMain, fromService] = await Promise.all([main, service]);
    expect(rotations).toEqual(['main sends r1']);
    expect(fromService).toEqual(fromMain);
  });

  it('stops the holder from storing once a renewal is refused', async () => {
    const table = createFakeLeaseTable();
    let renewals = 0;
    // The main window's renewals are refused, as if the shell had lost its lease.
    const refusing: RefreshLeasePort = {
      tryAcquire: async (...args) => (renewals++ === 0 ? table.port.tryAcquire(...args) : false),
      release: table.port.release,
    };
    const main = windowRefresh(new DesktopRefreshCoordinator(refusing), 'main', 5000);
    const outcome = main.then(
      () => 'stored',
      (error: Error) => error.message,
    );
    await vi.advanceTimersByTimeAsync(5500);
    expect(await outcome).toBe(LEASE_LOST_MESSAGE);
    expect(readOrganizationSession(ORG, null)).toEqual(session('r1'));
  });

  it('counts a renewal that answers after the lease ran out as lost', async () => {
    const table = createFakeLeaseTable();
    let calls = 0;
    const slow: RefreshLeasePort = {
      async tryAcquire(...args) {
        if (calls++ === 0) return table.port.tryAcquire(...args);
        await new Promise((resolve) => setTimeout(resolve, 8000));
        return table.port.tryAcquire(...args);
      },
      release: table.port.release,
    };
    const outcome = windowRefresh(new DesktopRefreshCoordinator(slow), 'main', 12_000).then(
      () => 'stored',
      (error: Error) => error.message,
    );
    await vi.advanceTimersByTimeAsync(30_000);
    expect(await outcome).toBe(LEASE_LOST_MESSAGE);
    expect(readOrganizationSession(ORG, null)).toEqual(session('r1'));
  });
});
