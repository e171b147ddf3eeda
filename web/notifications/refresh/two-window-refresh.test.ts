// Two windows (the main window and the service window) refreshing one organisation over one
// lease table and one shared storage: the main window through its own API client, configured as
// it is in the desktop host, the service window through its coordinated refresh.
import axios, { AxiosError, type AxiosAdapter } from 'axios';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { getAccessToken } from '../../app/api/refresh';
import type { RuntimeConfig } from '../../app/contracts/runtime-config';
import { forgetDesktopOrganizations, loadServerProfiles } from '../../app/organizations/organization-store';
import { configureApiClientFor } from '../../app/session/api-client-config';
import type { StoredSession } from '../../app/session/session-store';
import { createFakeHostBridge } from '../../desktop/host-bridge-fake';
import { runCoordinatedRefresh } from '../clients/coordinated-refresh';
import { DesktopRefreshCoordinator } from './desktop-refresh-coordinator';
import { createFakeLeaseTable, type FakeLeaseTable } from './lease-table-fake';
import { readOrganizationSession, writeOrganizationSession } from './organization-session-slots';
import type { RefreshLeasePort } from './refresh-lease-port';

const ORG = 'acme.example';
const RUNTIME_CONFIG: RuntimeConfig = {
  apiBaseUrl: 'https://api.acme.example',
  chatApiUrl: 'https://chat.acme.example',
  chatWsUrl: 'wss://chat.acme.example',
  appEnvTitle: 'Acme',
  desktopDownloadUrl: 'https://acme.example/download',
};
// Expired long ago, so the main window renews it before its next request.
const session = (token: string): StoredSession => ({ access_token: `a-${token}`, refresh_token: token, expires_at: 100, user: { id: 'u1' } });
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

// Who sent which refresh token to the service, in order.
let sent: string[];
// The access tokens of sessions the service window ended at the service.
let ended: string[];
// What the shell's lease commands answer from.
let shellLeases: RefreshLeasePort;
// How long the service takes to answer the main window's refresh.
let mainAnswerMs: number;

const readSlot = () => readOrganizationSession(ORG, null);

// The service spends the sent token at once and answers after a while; like a browser, a
// request with a time limit of its own gives up when it runs out.
const service: AxiosAdapter = (config) =>
  new Promise((resolve, reject) => {
    const { refreshToken } = JSON.parse(String(config.data)) as { refreshToken: string };
    sent.push(`main sends ${refreshToken}`);
    const data = { accessToken: `a-${refreshToken}+main`, refreshToken: `${refreshToken}+main`, expiresIn: 900 };
    const answer = setTimeout(() => resolve({ status: 200, statusText: 'OK', headers: {}, config, data }), mainAnswerMs);
    if (config.timeout) {
      setTimeout(() => {
        clearTimeout(answer);
        reject(new AxiosError(`timeout of ${config.timeout}ms exceeded`, 'ECONNABORTED', config));
      }, config.timeout);
    }
  });

function serviceWindowRefresh(coordinator: DesktopRefreshCoordinator, requestMs: number, read: () => StoredSession | null = readSlot): Promise<StoredSession> {
  return runCoordinatedRefresh({
    coordinator,
    organizationId: ORG,
    observed: read()!,
    readSession: async () => read(),
    fallback: () => null,
    async refresh(refreshToken) {
      sent.push(`service sends ${refreshToken}`);
      await sleep(requestMs);
      return session(`${refreshToken}+service`);
    },
    writeSession: async (next) => writeOrganizationSession(ORG, null, next),
    endSession: async (accessToken) => void ended.push(accessToken),
    isCurrent: () => true,
  });
}

// Leases that are judged lost while a rotation's request is out.
const LOSSY_LEASES: [string, (table: FakeLeaseTable) => RefreshLeasePort][] = [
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
          if (calls++ > 0) await sleep(8000);
          return table.port.tryAcquire(...args);
        },
        release: table.port.release,
      };
    },
  ],
];

const originalAdapter = axios.defaults.adapter;
beforeAll(() => {
  window.__QIRO_HOST__ = createFakeHostBridge({
    list_notification_profiles: () => [],
    read_active_notification_organization: () => ORG,
    try_acquire_refresh_lease: (args) => shellLeases.tryAcquire(String(args?.organizationId), String(args?.ownerId), Number(args?.leaseMs)),
    release_refresh_lease: async (args) => {
      await shellLeases.release(String(args?.organizationId), String(args?.ownerId));
      return null;
    },
  });
  axios.defaults.adapter = service;
});
afterAll(() => {
  delete window.__QIRO_HOST__;
  axios.defaults.adapter = originalAdapter;
  forgetDesktopOrganizations();
});

let table: FakeLeaseTable;
beforeEach(async () => {
  vi.useFakeTimers();
  localStorage.clear();
  sent = [];
  ended = [];
  mainAnswerMs = 200;
  table = createFakeLeaseTable();
  shellLeases = table.port;
  writeOrganizationSession(ORG, null, session('r1'));
  // The main window's start in the host: the active organisation, then its API client.
  await loadServerProfiles();
  configureApiClientFor(RUNTIME_CONFIG);
});
afterEach(() => vi.useRealTimers());

describe('two windows refreshing one organisation', () => {
  it.each([
    ['a quick rotation', 200, 'a-r1+main'],
    // Its callers stop waiting after 8 s and go on with the stored token; the answer still counts.
    ['a rotation of 9 s', 9000, 'a-r1'],
  ])('rotate once with %s, and the other window takes the stored session', async (_name, requestMs, firstToken) => {
    mainAnswerMs = requestMs;
    const main = getAccessToken();
    const other = serviceWindowRefresh(new DesktopRefreshCoordinator(table.port), requestMs);
    await vi.advanceTimersByTimeAsync(requestMs + 500);
    expect(await main).toBe(firstToken);
    expect(await other).toMatchObject({ access_token: 'a-r1+main', refresh_token: 'r1+main' });
    expect(sent).toEqual(['main sends r1']);
    expect(readSlot()).toMatchObject({ access_token: 'a-r1+main', refresh_token: 'r1+main', user: { id: 'u1' } });
    expect(await getAccessToken()).toBe('a-r1+main');
    expect(table.holder(ORG)).not.toBeNull();
    await vi.advanceTimersByTimeAsync(1000);
    expect(table.holder(ORG)).toBeNull();
    expect(sent).toEqual(['main sends r1']);
  });

  it('rotates once when the other window sees the stored session late', async () => {
    // The service window's storage shows the main window's write 400 ms after it happened.
    let seen = readSlot();
    const lagging = () => {
      const now = readSlot();
      if (now?.refresh_token !== seen?.refresh_token) setTimeout(() => (seen = now), 400);
      return seen;
    };
    const main = getAccessToken();
    const other = serviceWindowRefresh(new DesktopRefreshCoordinator(table.port), 200, lagging);
    await vi.advanceTimersByTimeAsync(2000);
    expect(await main).toBe('a-r1+main');
    expect(await other).toMatchObject({ refresh_token: 'r1+main' });
    expect(sent).toEqual(['main sends r1']);
  });

  // A rotation whose lease is judged lost while its request is out: the service has already
  // spent the sent token, so the answer must be stored and reach the other window, which then
  // sends the new token.
  it.each(LOSSY_LEASES)('the service window stores the answered session when %s after the request was sent', async (_name, lossy) => {
    const other = serviceWindowRefresh(new DesktopRefreshCoordinator(lossy(table)), 12_000);
    await vi.advanceTimersByTimeAsync(30_000);
    await expect(other).resolves.toMatchObject({ refresh_token: 'r1+service' });
    expect(readSlot()).toMatchObject({ refresh_token: 'r1+service', user: { id: 'u1' } });
    const main = getAccessToken();
    await vi.advanceTimersByTimeAsync(2000);
    expect(await main).toBe('a-r1+service+main');
    expect(sent).toEqual(['service sends r1', 'main sends r1+service']);
  });

  it.each(LOSSY_LEASES)('the main window stores the answered session when %s after the request was sent', async (_name, lossy) => {
    shellLeases = lossy(table);
    // Answered after the lease ran out and after the main window's callers stopped waiting.
    mainAnswerMs = 12_000;
    const main = getAccessToken();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(await main).toBe('a-r1');
    expect(readSlot()).toMatchObject({ access_token: 'a-r1+main', refresh_token: 'r1+main', user: { id: 'u1' } });
    shellLeases = table.port;
    const other = serviceWindowRefresh(new DesktopRefreshCoordinator(table.port), 200);
    await vi.advanceTimersByTimeAsync(2000);
    await expect(other).resolves.toMatchObject({ refresh_token: 'r1+main+service' });
    expect(sent).toEqual(['main sends r1', 'service sends r1+main']);
  });

  // After a sign-out the answered session is ended at the service: nobody holds it.
  it.each([
    ['signed out meanwhile', () => localStorage.clear(), null, ['a-r1+service']],
    ['signed in again meanwhile', () => writeOrganizationSession(ORG, null, session('r9')), 'r9', []],
  ])('keeps the answered session out of the slot when the person %s', async (_name, change, left, endedTokens) => {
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
      endSession: async (accessToken) => void ended.push(accessToken),
      isCurrent: () => true,
    }).catch((error: Error) => error.name);
    await vi.advanceTimersByTimeAsync(2000);
    await refreshed;
    expect(readSlot()?.refresh_token ?? null).toBe(left);
    expect(ended).toEqual(endedTokens);
  });
});
