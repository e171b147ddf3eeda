// Renewal under random needs and faults, on the real modules of both windows: the main window's
// API client configured as in the desktop host (its coordinator over a lease table, its session
// in the shared storage), and the service window's organisation refresh over its HTTP client.
// A small service model rotates refresh tokens as the test service does (a spent token ends the
// session, the token replaced last has a grace) and answers each renewal as the run says:
// promptly, late, never (carried out or not), or refused. After every step:
//   - a renewal is sent only when no other one of the session is still awaited;
//   - every wait ends;
//   - an answered renewal is stored (or something newer is) unless the person signed out, so
//     the service never sees an answered token again outside its grace;
//   - a sign-out leaves no working session at the service.
import axios, { AxiosError, type AxiosAdapter, type InternalAxiosRequestConfig } from 'axios';
import fc from 'fast-check';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { coreInstance } from '../../app/api/instances';
import { apiMutator } from '../../app/api/mutator';
import { getAccessToken, recoverAuthentication } from '../../app/api/refresh';
import { RENEWAL_ANSWER_WAIT_MS } from '../../app/api/renewal-answer';
import type { RuntimeConfig } from '../../app/contracts/runtime-config';
import { forgetDesktopOrganizations, loadServerProfiles } from '../../app/organizations/organization-store';
import { configureApiClientFor } from '../../app/session/api-client-config';
import { endSessionAtService } from '../../app/session/end-session';
import { clearStoredSession, saveSessionTokens, setSessionOrganizationResolver } from '../../app/session/session-store';
import { createFakeHostBridge } from '../../desktop/host-bridge-fake';
import { activeServerId } from '../../app/organizations/organization-store';
import { runCoordinatedRefresh } from '../clients/coordinated-refresh';
import { NotificationHttpClient } from '../clients/notification-http-client';
import { desktopRefreshCoordinator } from './desktop-refresh-coordinator';
import { createFakeLeaseTable, type FakeLeaseTable } from './lease-table-fake';
import { readOrganizationSession, writeOrganizationSession } from './organization-session-slots';

const ORG = 'acme.example';
const API = 'https://api.acme.example';
const RUNTIME_CONFIG: RuntimeConfig = {
  apiBaseUrl: API,
  chatApiUrl: 'https://chat.acme.example',
  chatWsUrl: 'wss://chat.acme.example',
  appEnvTitle: 'Acme',
  desktopDownloadUrl: 'https://acme.example/download',
};
const GRACE_MS = 60_000;
const TOKEN_LIFETIME_S = 200;
// Longer than any wait of the client may last: the lease wait, the renewal's own wait, a
// sign-out's wait for it and the renewal its request may start.
const EVERY_WAIT_ENDS_MS = 150_000;

type AnswerMode = { kind: 'prompt' } | { kind: 'late'; ms: number } | { kind: 'never'; carriedOut: boolean } | { kind: 'refused' };

type Action =
  | { kind: 'main-request' }
  | { kind: 'main-token' }
  | { kind: 'main-recover' }
  | { kind: 'service-window' }
  | { kind: 'next-renewal'; mode: AnswerMode }
  | { kind: 'time'; ms: number }
  | { kind: 'sign-out' }
  | { kind: 'sign-in' }
  | { kind: 'reload' };

const answerMode: fc.Arbitrary<AnswerMode> = fc.oneof(
  fc.constant<AnswerMode>({ kind: 'prompt' }),
  fc.integer({ min: 100, max: 70_000 }).map<AnswerMode>((ms) => ({ kind: 'late', ms })),
  fc.boolean().map<AnswerMode>((carriedOut) => ({ kind: 'never', carriedOut })),
  fc.constant<AnswerMode>({ kind: 'refused' }),
);
const action: fc.Arbitrary<Action> = fc.oneof(
  { arbitrary: fc.constantFrom<Action>({ kind: 'main-request' }, { kind: 'main-token' }, { kind: 'main-recover' }), weight: 4 },
  { arbitrary: fc.constant<Action>({ kind: 'service-window' }), weight: 2 },
  { arbitrary: answerMode.map<Action>((mode) => ({ kind: 'next-renewal', mode })), weight: 3 },
  { arbitrary: fc.integer({ min: 0, max: 130_000 }).map<Action>((ms) => ({ kind: 'time', ms })), weight: 4 },
  { arbitrary: fc.constantFrom<Action>({ kind: 'sign-out' }, { kind: 'sign-in' }, { kind: 'reload' }), weight: 1 },
);

interface Rotation {
  replaced: string;
  successor: { accessToken: string; refreshToken: string };
  at: number;
  // The answer reached a page that was still there to read it.
  delivered: boolean;
}

interface ModelSession {
  id: number;
  accessToken: string;
  refreshToken: string;
  spent: Set<string>;
  last: Rotation | null;
  rotations: Map<string, Rotation>;
  revoked: boolean;
}

interface Outstanding {
  sentAt: number;
  page: number;
  settle(answer: { status: number; data?: unknown } | 'cut off'): void;
  timer?: ReturnType<typeof setTimeout>;
}

// One run's service, storage, pages and waits.
class World {
  readonly sessions: ModelSession[] = [];
  readonly modes: AnswerMode[] = [];
  readonly outstanding = new Set<Outstanding>();
  readonly waits: { startedAt: number; settled: boolean; page: number }[] = [];
  readonly violations: string[] = [];
  page = 0;
  readonly startedAt = Date.now();
  // What the service saw, for the message of a failed run.
  readonly trace: string[] = [];
  signedIn: ModelSession | null = null;
  signingOut = 0;
  // Signed-out sessions no page could end (see checkSignedOut).
  unlearned = 0;
  #tokens = 0;

  fresh(prefix: string): string {
    return `${prefix}${++this.#tokens}`;
  }

  open(): ModelSession {
    const session: ModelSession = {
      id: this.sessions.length,
      accessToken: this.fresh('a'),
      refreshToken: this.fresh('r'),
      spent: new Set(),
      last: null,
      rotations: new Map(),
      revoked: false,
    };
    this.sessions.push(session);
    return session;
  }

  byAccess(token: string | undefined) {
    return this.sessions.find((session) => !session.revoked && `Bearer ${session.accessToken}` === token);
  }

  // A refresh arrives: whether it is sent while another renewal of its session is still awaited.
  checkSingleFlight(): void {
    for (const other of this.outstanding) {
      if (Date.now() - other.sentAt < RENEWAL_ANSWER_WAIT_MS - 300) {
        this.violations.push(`a renewal was sent ${Date.now() - other.sentAt} ms after another one that was still awaited`);
      }
    }
  }

  rotate(refreshToken: string): { status: number; data?: unknown; rotation?: Rotation } {
    for (const session of this.sessions) {
      const last = session.last;
      if (last?.replaced === refreshToken && !session.revoked && session.refreshToken === last.successor.refreshToken && Date.now() - last.at < GRACE_MS) {
        return { status: 200, data: { ...last.successor, expiresIn: TOKEN_LIFETIME_S, user: { id: 'u1' } }, rotation: last };
      }
      if (session.spent.has(refreshToken)) {
        const lost = session.rotations.get(refreshToken);
        if (lost?.delivered) this.violations.push('an answered renewal was lost: its spent token came back after the grace');
        session.revoked = true;
        return { status: 401 };
      }
      if (session.refreshToken !== refreshToken) continue;
      if (session.revoked) return { status: 401 };
      session.spent.add(refreshToken);
      session.accessToken = this.fresh('a');
      session.refreshToken = this.fresh('r');
      const rotation: Rotation = {
        replaced: refreshToken,
        successor: { accessToken: session.accessToken, refreshToken: session.refreshToken },
        at: Date.now(),
        delivered: false,
      };
      session.last = rotation;
      session.rotations.set(refreshToken, rotation);
      return { status: 200, data: { ...rotation.successor, expiresIn: TOKEN_LIFETIME_S, user: { id: 'u1' } }, rotation };
    }
    return { status: 401 };
  }

  // Every request of both windows. `page` is the main page's generation, -1 for the service window.
  answer(path: string, authorization: string | undefined, body: unknown, page: number): Promise<{ status: number; data?: unknown }> {
    this.trace.push(`${Date.now() - this.startedAt} page ${page} ${path.replace(API, '')} ${authorization ?? ''} ${JSON.stringify(body ?? null)}`);
    if (path.endsWith('/v1/auth/logout')) {
      const session = this.byAccess(authorization);
      if (!session) return Promise.resolve({ status: 401 });
      session.revoked = true;
      return Promise.resolve({ status: 204 });
    }
    if (!path.endsWith('/v1/auth/refresh')) {
      return Promise.resolve(this.byAccess(authorization) ? { status: 200, data: 'ok' } : { status: 401 });
    }
    this.checkSingleFlight();
    const mode = this.modes.shift() ?? { kind: 'prompt' };
    const refreshToken = (body as { refreshToken: string }).refreshToken;
    if (mode.kind === 'refused') {
      // The service ends the session the token belongs to, and says so.
      for (const session of this.sessions) if (session.refreshToken === refreshToken || session.spent.has(refreshToken)) session.revoked = true;
      return Promise.resolve({ status: 401 });
    }
    const carriedOut = mode.kind !== 'never' || mode.carriedOut;
    const result = carriedOut ? this.rotate(refreshToken) : null;
    return new Promise((resolve, reject) => {
      const entry: Outstanding = {
        sentAt: Date.now(),
        page,
        settle: (answer) => {
          this.outstanding.delete(entry);
          clearTimeout(entry.timer);
          if (answer === 'cut off') {
            reject(new Error('cut off'));
            return;
          }
          if (result?.rotation) result.rotation.delivered = true;
          resolve(answer);
        },
      };
      this.outstanding.add(entry);
      if (mode.kind === 'never') return;
      const answer = { status: result!.status, data: result!.data };
      if (mode.kind === 'prompt') entry.settle(answer);
      else entry.timer = setTimeout(() => entry.settle(answer), mode.ms);
    });
  }

  track(promise: Promise<unknown>, page: number): void {
    const wait = { startedAt: Date.now(), settled: false, page };
    this.waits.push(wait);
    void promise.then(
      () => (wait.settled = true),
      () => (wait.settled = true),
    );
  }

  // The end of a run: every connection closes, so nothing of this run reaches the next one.
  closeAll(): void {
    for (const entry of [...this.outstanding]) entry.settle('cut off');
  }

  // A page that reloads takes its requests with it.
  reload(): void {
    for (const entry of [...this.outstanding]) if (entry.page === this.page) entry.settle('cut off');
    for (const wait of this.waits) if (wait.page === this.page) wait.settled = true;
    this.page += 1;
  }

  checkWaits(): void {
    for (const wait of this.waits) {
      if (!wait.settled && Date.now() - wait.startedAt > EVERY_WAIT_ENDS_MS) {
        this.violations.push(`a wait has not ended after ${Date.now() - wait.startedAt} ms`);
        wait.settled = true;
      }
    }
  }

  // Unless the person signed out, storage holds the newest answer a page received, or newer.
  checkStored(): void {
    const session = this.signedIn;
    if (!session || session.revoked || this.signingOut > 0) return;
    const stored = readOrganizationSession(ORG, ORG);
    const delivered = [...session.rotations.values()].filter((rotation) => rotation.delivered);
    if (delivered.length === 0) return;
    const newest = delivered.reduce((a, b) => (a.at >= b.at ? a : b));
    const storedRotation = [...session.rotations.values()].find((rotation) => rotation.successor.refreshToken === stored?.refresh_token);
    if (!stored || (stored.refresh_token !== newest.successor.refreshToken && (!storedRotation || storedRotation.at < newest.at))) {
      this.violations.push('an answered renewal is not in storage');
    }
  }

  // After a sign-out nothing of it works at the service, unless no page ever learned what works:
  // every answer that carried its current tokens was lost on the way (and no renewal in the
  // grace got them again), so no client could end it.
  checkSignedOut(): void {
    for (const session of this.sessions) {
      if (session === this.signedIn || session.revoked) continue;
      const neverLearned = session.last !== null && !session.last.delivered && session.refreshToken === session.last.successor.refreshToken;
      if (neverLearned) this.unlearned += 1;
      else this.violations.push(`session ${session.id} still works after its sign-out`);
    }
  }
}

let world: World;
let leases: FakeLeaseTable;

function adapterFor(page: () => number): AxiosAdapter {
  return async (config: InternalAxiosRequestConfig) => {
    const authorization = config.headers?.Authorization?.toString();
    const body = typeof config.data === 'string' ? (JSON.parse(config.data) as unknown) : config.data;
    const answer = await world.answer(`${config.baseURL ?? ''}${config.url ?? ''}`, authorization, body, page()).catch(() => {
      throw new AxiosError('Network Error', 'ERR_NETWORK', config);
    });
    const response = { status: answer.status, statusText: '', headers: {}, config, data: answer.data };
    if (answer.status < 300) return response;
    throw new AxiosError(`status ${answer.status}`, 'ERR_BAD_RESPONSE', config, {}, response);
  };
}

const serviceWindowHttp = new NotificationHttpClient({
  fetch: async (url, init) => {
    const headers = new Headers(init?.headers);
    const answer = await world.answer(String(url), headers.get('Authorization') ?? undefined, init?.body ? JSON.parse(String(init.body)) : undefined, -1);
    return new Response(answer.data === undefined ? null : JSON.stringify(answer.data), { status: answer.status });
  },
});

function serviceWindowRefresh(): Promise<unknown> | null {
  const observed = readOrganizationSession(ORG, ORG);
  if (!observed?.refresh_token) return null;
  return runCoordinatedRefresh({
    coordinator: desktopRefreshCoordinator(),
    organizationId: ORG,
    observed,
    readSession: async () => readOrganizationSession(ORG, ORG),
    fallback: () => null,
    refresh: (refreshToken) => serviceWindowHttp.refreshSession(API, refreshToken),
    writeSession: async (next) => writeOrganizationSession(ORG, ORG, next),
    endSession: (accessToken) => serviceWindowHttp.endSession(API, accessToken),
    isCurrent: () => true,
  });
}

function signIn(): void {
  const session = world.open();
  world.signedIn = session;
  saveSessionTokens({ access_token: session.accessToken, refresh_token: session.refreshToken, expires_in: TOKEN_LIFETIME_S, user: { id: 'u1' } }, ORG);
}

async function step(next: Action): Promise<void> {
  const page = world.page;
  switch (next.kind) {
    case 'main-request':
      world.track(apiMutator({ url: '/v1/me', method: 'GET' }), page);
      break;
    case 'main-token':
      world.track(getAccessToken(), page);
      break;
    case 'main-recover':
      world.track(recoverAuthentication(), page);
      break;
    case 'service-window': {
      const refreshing = serviceWindowRefresh();
      if (refreshing) world.track(refreshing, -1);
      break;
    }
    case 'next-renewal':
      world.modes.push(next.mode);
      break;
    case 'time':
      await vi.advanceTimersByTimeAsync(next.ms);
      break;
    case 'sign-out': {
      if (!world.signedIn || world.signingOut > 0) break;
      world.signingOut += 1;
      const signingOut = endSessionAtService().then(() => {
        clearStoredSession(ORG);
        world.signedIn = null;
        world.signingOut -= 1;
      });
      world.track(signingOut, page);
      break;
    }
    case 'sign-in':
      if (!world.signedIn && world.signingOut === 0) signIn();
      break;
    case 'reload':
      world.reload();
      configureApiClientFor(RUNTIME_CONFIG);
      break;
  }
  await vi.advanceTimersByTimeAsync(1);
  world.checkWaits();
  world.checkStored();
}

const originalAdapter = axios.defaults.adapter;
beforeAll(async () => {
  window.__QIRO_HOST__ = createFakeHostBridge({
    list_notification_profiles: () => [],
    read_active_notification_organization: () => ORG,
    try_acquire_refresh_lease: (args) => leases.port.tryAcquire(String(args?.organizationId), String(args?.ownerId), Number(args?.leaseMs)),
    release_refresh_lease: async (args) => {
      await leases.port.release(String(args?.organizationId), String(args?.ownerId));
      return null;
    },
  });
  setSessionOrganizationResolver(activeServerId);
  await loadServerProfiles();
  axios.defaults.adapter = adapterFor(() => world.page);
  coreInstance.defaults.adapter = adapterFor(() => world.page);
});
afterAll(() => {
  delete window.__QIRO_HOST__;
  axios.defaults.adapter = originalAdapter;
  delete coreInstance.defaults.adapter;
  setSessionOrganizationResolver(null);
  forgetDesktopOrganizations();
});

describe('renewal in both windows under random needs and faults', () => {
  it('keeps every rule at every step', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await fc.assert(
      fc.asyncProperty(fc.array(action, { minLength: 5, maxLength: 40 }), async (actions) => {
        vi.useFakeTimers();
        try {
          localStorage.clear();
          world = new World();
          leases = createFakeLeaseTable();
          configureApiClientFor(RUNTIME_CONFIG);
          signIn();
          for (const next of actions) await step(next);
          // Everything still held back comes, then every wait must have ended.
          for (const entry of [...world.outstanding]) if (entry.timer === undefined) entry.settle('cut off');
          await vi.advanceTimersByTimeAsync(EVERY_WAIT_ENDS_MS + 80_000);
          world.checkWaits();
          world.checkStored();
          world.checkSignedOut();
          expect(world.violations, world.trace.join('\n')).toEqual([]);
        } finally {
          // Whatever this run left under way ends before the next run starts.
          world.closeAll();
          await vi.advanceTimersByTimeAsync(EVERY_WAIT_ENDS_MS);
          world.closeAll();
          vi.clearAllTimers();
          vi.useRealTimers();
        }
      }),
      {
        numRuns: process.env.RENEWAL_MODEL_EXAMPLE ? 1 : Number(process.env.RENEWAL_MODEL_RUNS ?? 60),
        ...(process.env.RENEWAL_MODEL_EXAMPLE ? { examples: [[JSON.parse(process.env.RENEWAL_MODEL_EXAMPLE) as Action[]]] as [Action[]][] } : {}),
        // RENEWAL_MODEL_SEED and RENEWAL_MODEL_PATH replay a failure fast-check printed.
        ...(process.env.RENEWAL_MODEL_SEED
          ? { seed: Number(process.env.RENEWAL_MODEL_SEED), path: process.env.RENEWAL_MODEL_PATH ?? '', endOnFailure: true }
          : {}),
      },
    );
  }, 240_000);
});
