// Two windows (the main window and the service window) refreshing one organisation over one
// lease table and one shared storage.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { StoredSession } from '../../app/session/session-store';
import { runCoordinatedRefresh } from '../clients/coordinated-refresh';
import { assertLeaseHeld, DesktopRefreshCoordinator, type RefreshRun } from './desktop-refresh-coordinator';
import { createFakeLeaseTable, type FakeLeaseTable } from './lease-table-fake';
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

  // The service window's own rotation, whose lease is judged lost while its request is out: the
  // service has already spent the sent token, so the answer must be stored and reach the main
  // window, which then sends nothing.
  it.each<[string, (table: FakeLeaseTable) => RefreshLeasePort]>([
    [
      'a renewal is refused',
      (table) => {
        let calls = 0;
        return { tryAcquire: async (...args) => (calls++ === 0 ? table.port.tryAcquire(...args) : false), release: table.port.release };
      },
    ],
    [
      'a renewal answers after the lease ran out',
      (table) => {
        let calls = 0;
        return {
          async tryAcquire(...args) {
            if (calls++ > 0) await new Promise((resolve) => setTimeout(resolve, 8000));
            return table.port.tryAcquire(...args);
          },
          release: table.port.release,
        };
      },
    ],
  ])('stores the answered session when %s after the request was sent', async (_name, lossy) => {
    const table = createFakeLeaseTable();
    const sent: string[] = [];
    const service = runCoordinatedRefresh({
      coordinator: new DesktopRefreshCoordinator(lossy(table)),
      organizationId: ORG,
      observed: readSlot()!,
      readSession: async () => readSlot(),
      fallback: () => null,
      async refresh(refreshToken) {
        sent.push(`service sends ${refreshToken}`);
        await new Promise((resolve) => setTimeout(resolve, 12_000));
        return session(`${refreshToken}+service`);
      },
      writeSession: async (next) => writeOrganizationSession(ORG, null, next),
      isCurrent: () => true,
    });
    await vi.advanceTimersByTimeAsync(30_000);
    await expect(service).resolves.toMatchObject({ refresh_token: 'r1+service' });
    expect(readSlot()).toMatchObject({ refresh_token: 'r1+service', user: { id: 'u1' } });
    const main = windowRefresh(new DesktopRefreshCoordinator(table.port), 'main', 200);
    await vi.advanceTimersByTimeAsync(2000);
    await main;
    expect(sent).toEqual(['service sends r1']);
    expect(rotations).toEqual(['main sends r1+service']);
  });

  it.each([
    ['signed out meanwhile', () => localStorage.clear(), null],
    ['signed in again meanwhile', () => writeOrganizationSession(ORG, null, session('r9')), 'r9'],
  ])('keeps the answered session out of the slot when the person %s', async (_name, change, left) => {
    const table = createFakeLeaseTable();
    const refreshed = runCoordinatedRefresh({
      coordinator: new DesktopRefreshCoordinator(table.port),
      organizationId: ORG,
      observed: readSlot()!,
      readSession: async () => readSlot(),
      fallback: () => null,
      async refresh(refreshToken) {
        change();
        return session(`${refreshToken}+service`);
      },
      writeSession: async (next) => writeOrganizationSession(ORG, null, next),
      isCurrent: () => true,
    }).catch((error: Error) => error.name);
    await vi.advanceTimersByTimeAsync(2000);
    await refreshed;
    expect(readSlot()?.refresh_token ?? null).toBe(left);
  });
});
