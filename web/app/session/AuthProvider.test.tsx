import { QueryClient } from '@tanstack/react-query';
import { act, cleanup, render, renderHook } from '@testing-library/react';
import axios, { AxiosError, AxiosHeaders, type AxiosAdapter, type InternalAxiosRequestConfig } from 'axios';
import { createStore } from 'jotai';
import { createHash } from 'node:crypto';
import { inspect } from 'node:util';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { coreInstance } from '../api/instances';
import type { Profile, SignInResponse } from '../contracts/auth';
import { ERROR_CODE_MESSAGES, NETWORK_ERROR_MESSAGE, TIMEOUT_ERROR_MESSAGE, UNEXPECTED_ERROR_MESSAGE } from '../contracts/messages';
import { activeServerId, forgetDesktopOrganizations, listServerProfiles, loadServerProfiles } from '../organizations/organization-store';
import { addServerDialogOpenAtom } from '../organizations/state';
import { desktopHost, sampleProfile, sampleServer } from '../organizations/test-organizations';
import { storeRuntimeConfig } from '../runtime/runtime-config';
import { storeTenantDomain } from '../runtime/tenant-domain';
import { acmeRuntimeConfig } from '../runtime/test-page';
import { configureApiClientFor, PASSWORD_CHANGE_REQUIRED_EVENT, SESSION_EXPIRED_EVENT } from './api-client-config';
import { USE_AUTH_OUTSIDE_PROVIDER, useAuth, type AuthContextValue } from './auth-context';
import { AuthProvider, PROFILE_LOAD_DELAY_MS, type UserOutbox } from './AuthProvider';
import { sessionMessages } from './messages';
import { personGeneration } from './person-queries';
import { readStoredSession, setSessionOrganizationResolver } from './session-store';
import { isAuthenticatedAtom } from './state';

interface Seen {
  key: string;
  authorization: string | undefined;
  body: unknown;
  params: unknown;
}
type Answer = { status: number; data?: unknown } | { network: true } | { timedOut: true };

let seen: Seen[];
let events: string[];
let routes: Record<string, (request: Seen) => Answer | Promise<Answer>>;

const adapter: AxiosAdapter = async (config: InternalAxiosRequestConfig) => {
  const request: Seen = {
    key: `${(config.method ?? 'get').toUpperCase()} ${config.url}`,
    authorization: AxiosHeaders.from(config.headers).get('Authorization')?.toString(),
    body: typeof config.data === 'string' ? JSON.parse(config.data) : config.data,
    params: config.params,
  };
  seen.push(request);
  events.push(request.key);
  const route = routes[request.key];
  const answer: Answer = route ? await route(request) : { network: true };
  if ('network' in answer) throw new AxiosError('Network Error', 'ERR_NETWORK', config);
  if ('timedOut' in answer) throw new AxiosError(`timeout of ${config.timeout}ms exceeded`, 'ECONNABORTED', config);
  const response = { status: answer.status, statusText: '', headers: {}, config, data: answer.data };
  if (answer.status < 300) return response;
  throw new AxiosError(`status ${answer.status}`, 'ERR_BAD_RESPONSE', config, {}, response);
};

const problem = (status: number, code: string): Answer => ({ status, data: { type: 'about:blank', title: code, status, code } });

function profile(id: string, overrides: Partial<Profile> = {}): Profile {
  return { id, email: `${id.slice(0, 4)}@acme.example`, fullName: 'Person', avatarUrl: null, role: 'user', mustChangePassword: false, ...overrides };
}

const ALICE = '0190f3a0-0000-7000-8000-000000000001';
const BOB = '0190f3a0-0000-7000-8000-000000000002';

function signIn(user: Profile, token = 'access-1'): SignInResponse {
  return { accessToken: token, refreshToken: `refresh-of-${token}`, expiresIn: 900, user };
}

function storeSession(userId: string, token = 'stored-access') {
  localStorage.setItem(
    'qiro-desk.session',
    JSON.stringify({ access_token: token, refresh_token: 'stored-refresh', expires_at: 0, user: { id: userId } }),
  );
}

function fakeOutbox(waiting = 0): UserOutbox & { replays: string[] } {
  const replays: string[] = [];
  return {
    replays,
    countUserOps: vi.fn(async () => {
      events.push('count');
      return waiting;
    }),
    runReplayAsLeader: vi.fn(async (userId: string) => {
      events.push('replay');
      replays.push(userId);
    }),
    clearPersistedQueries: vi.fn(async () => void events.push('clear')),
  };
}

let queryClient: QueryClient;
let store: ReturnType<typeof createStore>;
let pageLocation: { replace: ReturnType<typeof vi.fn<(path: string) => void>>; assign: ReturnType<typeof vi.fn<(url: string) => void>> };

function mount(outbox: UserOutbox = fakeOutbox()) {
  let auth: AuthContextValue | null = null;
  function Probe() {
    auth = useAuth();
    return null;
  }
  render(
    <AuthProvider queryClient={queryClient} outbox={outbox} pageLocation={pageLocation} store={store}>
      <Probe />
    </AuthProvider>,
  );
  return () => {
    if (!auth) throw new Error('not rendered');
    return auth as AuthContextValue;
  };
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  seen = [];
  events = [];
  routes = {};
  coreInstance.defaults.adapter = adapter;
  configureApiClientFor(acmeRuntimeConfig);
  queryClient = new QueryClient();
  store = createStore();
  pageLocation = { replace: vi.fn<(path: string) => void>(), assign: vi.fn<(url: string) => void>() };
});
afterEach(() => {
  cleanup();
  delete window.__QIRO_HOST__;
  setSessionOrganizationResolver(null);
  forgetDesktopOrganizations();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

it('useAuth outside the provider names its mistake', () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  expect(() => renderHook(() => useAuth())).toThrow(USE_AUTH_OUTSIDE_PROVIDER);
});

describe('following the stored session', () => {
  it('takes a stored user at once and loads the profile 500 ms later', async () => {
    vi.useFakeTimers();
    storeSession(ALICE);
    routes['GET /v1/me'] = () => ({ status: 200, data: profile(ALICE, { fullName: 'Alice' }) });
    const auth = mount();
    expect(auth()).toMatchObject({ user: { id: ALICE }, profile: null, loading: false });
    expect(store.get(isAuthenticatedAtom)).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(PROFILE_LOAD_DELAY_MS - 1));
    expect(seen).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(seen.map((request) => request.key)).toEqual(['GET /v1/me']);
    expect(seen[0]?.authorization).toBe('Bearer stored-access');
    expect(auth().profile?.fullName).toBe('Alice');
  });

  it('a profile that fails to load is logged and stays null', async () => {
    vi.useFakeTimers();
    storeSession(ALICE);
    routes['GET /v1/me'] = () => problem(500, 'INTERNAL_ERROR');
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const auth = mount();
    await act(() => vi.advanceTimersByTimeAsync(PROFILE_LOAD_DELAY_MS));
    expect(log).toHaveBeenCalledWith('Failed to load profile:', expect.objectContaining({ name: 'HttpRequestError', status: 500 }));
    expect(auth()).toMatchObject({ user: { id: ALICE }, profile: null });
  });

  it("follows another tab's sign-in and sign-out by reading storage again", async () => {
    const auth = mount();
    expect(auth()).toMatchObject({ user: null, loading: false });
    storeSession(BOB);
    // The payload is never read: it claims another person.
    await act(async () => {
      window.dispatchEvent(new StorageEvent('storage', { key: 'qiro-desk.session', newValue: '{"user":{"id":"forged"}}' }));
    });
    expect(auth().user?.id).toBe(BOB);
    expect(store.get(isAuthenticatedAtom)).toBe(true);
    localStorage.clear();
    await act(async () => {
      window.dispatchEvent(new StorageEvent('storage', { key: null }));
    });
    expect(auth().user).toBeNull();
    expect(store.get(isAuthenticatedAtom)).toBe(false);
  });
});

describe('signing in', () => {
  it('stores the session of the answer and takes its profile', async () => {
    routes['POST /v1/auth/login'] = () => ({ status: 200, data: signIn(profile(ALICE, { fullName: null, avatarUrl: 'https://x.example/a.png' })) });
    const auth = mount();
    let pending: Promise<void> = Promise.resolve();
    act(() => {
      pending = auth().login('alice@acme.example', 'secret-1');
    });
    expect(auth().loadingLogin).toBe(true);
    await act(() => pending);
    expect(seen[0]).toMatchObject({ key: 'POST /v1/auth/login', body: { email: 'alice@acme.example', password: 'secret-1' } });
    expect(readStoredSession()).toEqual({
      access_token: 'access-1',
      refresh_token: 'refresh-of-access-1',
      expires_at: expect.any(Number),
      user: { id: ALICE, email: '0190@acme.example', avatar_url: 'https://x.example/a.png' },
    });
    expect(auth()).toMatchObject({ user: { id: ALICE }, profile: { id: ALICE }, loadingLogin: false });
  });

  it.each([
    ['a refused password', problem(401, 'UNAUTHENTICATED'), sessionMessages.wrongCredentials],
    ['another service error', problem(429, 'RATE_LIMITED'), ERROR_CODE_MESSAGES.RATE_LIMITED],
    ['no answer at all', { network: true } as const, NETWORK_ERROR_MESSAGE],
    ['no answer within the time limit', { timedOut: true } as const, TIMEOUT_ERROR_MESSAGE],
    ['a cut-off answer', { status: 200, data: '{"accessToken":"a1","refreshTo' }, UNEXPECTED_ERROR_MESSAGE],
    ['an HTML page', { status: 200, data: '<!doctype html><title>Wi-Fi sign-in</title>' }, UNEXPECTED_ERROR_MESSAGE],
    ['an empty answer', { status: 200, data: '' }, UNEXPECTED_ERROR_MESSAGE],
  ])('shows %s with its own text and stores nothing', async (_name, answer: Answer, text) => {
    routes['POST /v1/auth/login'] = () => answer;
    const auth = mount();
    await act(() => expect(auth().login('alice@acme.example', 'wrong')).rejects.toThrow(text));
    expect(seen.map((request) => request.key)).toEqual(['POST /v1/auth/login']);
    expect(readStoredSession()).toBeNull();
    expect(auth()).toMatchObject({ user: null, loadingLogin: false });
  });

  it('a refused one-time code carries the code text', async () => {
    routes['POST /v1/auth/otp/verify'] = () => problem(401, 'UNAUTHENTICATED');
    const auth = mount();
    await act(() => expect(auth().verifyOTP('09120000000', '12345')).rejects.toThrow(sessionMessages.invalidCode));
    expect(seen[0]?.body).toEqual({ phone: '09120000000', code: '12345' });
  });

  it('sending a code returns the whole answer, and a failure carries the code text', async () => {
    routes['POST /v1/auth/otp/send'] = () => ({ status: 200, data: { expiresAt: '2030-01-01T00:02:00.000Z', resendAfter: 60 } });
    const auth = mount();
    await expect(auth().sendOTP('09120000000')).resolves.toEqual({ expiresAt: '2030-01-01T00:02:00.000Z', resendAfter: 60 });
    routes['POST /v1/auth/otp/send'] = () => problem(429, 'RATE_LIMITED');
    await expect(auth().sendOTP('09120000000')).rejects.toThrow(ERROR_CODE_MESSAGES.RATE_LIMITED);
    expect(auth().loadingLogin).toBe(false);
  });

  it("signing in as another person drops the previous person's notification queries", async () => {
    storeSession(ALICE);
    queryClient.setQueryData(['notifications', ALICE, 'acme.example', 'alerts'], ['a']);
    queryClient.setQueryData(['notifications', BOB], ['b']);
    queryClient.setQueryData(['chat', 'conversations'], ['c']);
    const auth = mount();
    await act(() => auth().setSession(signIn(profile(BOB))));
    expect(queryClient.getQueryData(['notifications', ALICE, 'acme.example', 'alerts'])).toBeUndefined();
    expect(queryClient.getQueryData(['notifications', BOB])).toEqual(['b']);
    expect(queryClient.getQueryData(['chat', 'conversations'])).toEqual(['c']);
    expect(personGeneration(queryClient, ALICE)).toBe(1);
    expect(personGeneration(queryClient, BOB)).toBe(0);
    expect(auth().user?.id).toBe(BOB);
  });

  it('an answer obtained elsewhere is checked before it is applied', async () => {
    const auth = mount();
    const broken = { ...signIn(profile(ALICE)), accessToken: '' };
    await act(() => expect(auth().setSession(broken)).rejects.toThrow());
    expect(readStoredSession()).toBeNull();
  });
});

describe('signing in inside the desktop host', () => {
  it("records the person on the organisation, stores the session under its key and tells the service window", async () => {
    const host = desktopHost([sampleProfile('acme')], 'acme.example');
    window.__QIRO_HOST__ = host;
    await loadServerProfiles();
    setSessionOrganizationResolver(activeServerId);
    storeTenantDomain('acme.example');
    storeRuntimeConfig(sampleServer('acme').runtimeConfig);
    configureApiClientFor(sampleServer('acme').runtimeConfig);
    routes['POST /v1/auth/login'] = () => ({ status: 200, data: signIn(profile(ALICE, { fullName: 'Alice' })) });
    const auth = mount();
    await act(() => auth().login('alice@acme.example', 'secret-1'));
    expect(listServerProfiles()[0]).toMatchObject({ id: 'acme.example', lastUserId: ALICE, lastUserName: 'Alice', lastUserEmail: '0190@acme.example' });
    expect(host.calls.map((call) => call.command)).toEqual([
      'list_notification_profiles',
      'read_active_notification_organization',
      'upsert_notification_profile',
      'set_active_notification_organization',
      'set_active_notification_organization',
    ]);
    expect(JSON.parse(localStorage.getItem('qiro-desk.session:acme.example') ?? '{}').access_token).toBe('access-1');
    expect(localStorage.getItem('qiro-desk.session')).toBeNull();
    await vi.waitFor(() =>
      expect(host.emitted.map((message) => message.payload)).toEqual([
        { version: 1, type: 'active-organization-changed', organizationId: 'acme.example' },
        { version: 1, type: 'profiles-changed', organizationId: 'acme.example' },
      ]),
    );
    expect(auth().user?.id).toBe(ALICE);
  });
});

describe('signing in through the provider', () => {
  it('keeps the verifier under the state and sends the window to the provider with the challenge', async () => {
    routes['GET /v1/auth/google/url'] = () => ({ status: 200, data: { url: 'https://id.acme.example/authorize?state=s-1&x=1' } });
    const auth = mount();
    await act(() => auth().loginWithGoogle());
    const verifier = sessionStorage.getItem('qiro-desk.oauth:s-1') ?? '';
    expect(verifier).toMatch(/^[0-9a-f]{64}$/);
    expect(seen[0]?.params).toEqual({
      redirectTo: '/panel',
      browserChallenge: createHash('sha256').update(verifier).digest('base64url'),
    });
    expect(pageLocation.assign).toHaveBeenCalledWith('https://id.acme.example/authorize?state=s-1&x=1');
  });

  it.each([
    ['an address without state', 'https://id.acme.example/authorize'],
    ['a script address', 'javascript:alert(1)//?state=s-1'],
  ])('refuses %s without leaving the page', async (_name, url) => {
    routes['GET /v1/auth/google/url'] = () => ({ status: 200, data: { url } });
    const auth = mount();
    await act(() => expect(auth().loginWithGoogle()).rejects.toThrow(NETWORK_ERROR_MESSAGE));
    expect(pageLocation.assign).not.toHaveBeenCalled();
    expect(sessionStorage.length).toBe(0);
    expect(auth().loadingLogin).toBe(false);
  });
});

describe('the console', () => {
  it('never shows a token or a password through sign-in, failed refreshes and sign-out', async () => {
    const calls: unknown[][] = [];
    for (const level of ['error', 'warn', 'log', 'info', 'debug'] as const) {
      vi.spyOn(console, level).mockImplementation((...args: unknown[]) => void calls.push(args));
    }
    axios.defaults.adapter = adapter;
    routes['POST /v1/auth/login'] = () => ({ status: 200, data: signIn(profile(ALICE), 'access-secret') });
    const auth = mount();
    await act(() => auth().login('alice@acme.example', 'password-secret'));

    routes['GET /v1/me'] = () => problem(401, 'TOKEN_EXPIRED');
    routes['POST /v1/auth/refresh'] = () => problem(500, 'INTERNAL_ERROR');
    await act(() => auth().refreshProfile().catch(() => undefined));
    routes['POST /v1/auth/refresh'] = () => ({ status: 200, data: '<html>captive portal</html>' });
    routes['PATCH /v1/me'] = () => problem(401, 'TOKEN_EXPIRED');
    await act(() => auth().updateProfile({ fullName: 'A' }).catch(() => undefined));
    routes['POST /v1/auth/logout'] = () => problem(503, 'SERVICE_UNAVAILABLE');
    await act(() => auth().logout());

    expect(seen.filter((request) => request.key === 'POST /v1/auth/refresh').map((request) => request.body)).toEqual([
      { refreshToken: 'refresh-of-access-secret' },
      { refreshToken: 'refresh-of-access-secret' },
    ]);
    const printed = calls.map((args) => inspect(args, { depth: 12 })).join('\n');
    expect(printed).toContain('Failed to refresh profile:');
    expect(printed).toContain('Logout API error:');
    expect(printed).toContain('/v1/auth/logout');
    for (const secret of ['access-secret', 'refresh-of-access-secret', 'password-secret']) expect(printed).not.toContain(secret);
    delete axios.defaults.adapter;
  });
});

describe('signing out', () => {
  it('delivers queued writes before the sign-out request and removes the saved cache after it', async () => {
    storeSession(ALICE);
    routes['POST /v1/auth/logout'] = () => ({ status: 204 });
    const outbox = fakeOutbox(2);
    const auth = mount(outbox);
    await act(() => auth().logout());
    expect(events).toEqual(['count', 'replay', 'POST /v1/auth/logout', 'clear']);
    expect(outbox.replays).toEqual([ALICE]);
    expect(seen.find((request) => request.key === 'POST /v1/auth/logout')?.authorization).toBe('Bearer stored-access');
    expect(readStoredSession()).toBeNull();
    expect(auth()).toMatchObject({ user: null, profile: null, loadingLogin: false });
    expect(store.get(isAuthenticatedAtom)).toBe(false);
  });

  it('signs out even when the service, the replay and the clean-up all fail', async () => {
    storeSession(ALICE);
    routes['POST /v1/auth/logout'] = () => problem(503, 'SERVICE_UNAVAILABLE');
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const outbox = fakeOutbox(1);
    vi.mocked(outbox.runReplayAsLeader).mockRejectedValue(new Error('offline'));
    vi.mocked(outbox.clearPersistedQueries).mockRejectedValue(new Error('database closed'));
    const auth = mount(outbox);
    await act(() => auth().logout());
    expect(log).toHaveBeenCalledWith('Logout API error:', expect.objectContaining({ name: 'HttpRequestError' }));
    expect(log).toHaveBeenCalledWith('Offline cache cleanup on logout failed:', { name: 'Error', message: 'database closed' });
    expect(readStoredSession()).toBeNull();
    expect(auth().user).toBeNull();
  });

  it('a request refused while the sign-out runs is not taken for a lost session', async () => {
    storeSession(ALICE);
    routes['POST /v1/auth/logout'] = () => {
      window.dispatchEvent(new Event(SESSION_EXPIRED_EVENT));
      return { status: 204 };
    };
    const auth = mount();
    await act(() => auth().logout());
    expect(pageLocation.replace).not.toHaveBeenCalled();
    expect(readStoredSession()).toBeNull();
    expect(auth().user).toBeNull();
  });

  it('sends nothing queued when the person has no queued writes', async () => {
    storeSession(ALICE);
    routes['POST /v1/auth/logout'] = () => ({ status: 204 });
    const auth = mount(fakeOutbox(0));
    await act(() => auth().logout());
    expect(events).toEqual(['count', 'POST /v1/auth/logout', 'clear']);
  });
});

describe('a lost session', () => {
  it('clears and leaves for the sign-in page once, after the saved cache is gone', async () => {
    storeSession(ALICE);
    let finishCleanup: () => void = () => undefined;
    const outbox = fakeOutbox();
    vi.mocked(outbox.clearPersistedQueries).mockImplementation(() => new Promise<void>((resolve) => (finishCleanup = resolve)));
    const auth = mount(outbox);
    await act(async () => {
      window.dispatchEvent(new Event(SESSION_EXPIRED_EVENT));
      window.dispatchEvent(new Event(SESSION_EXPIRED_EVENT));
    });
    expect(readStoredSession()).toBeNull();
    expect(auth().user).toBeNull();
    expect(outbox.clearPersistedQueries).toHaveBeenCalledTimes(1);
    expect(outbox.clearPersistedQueries).toHaveBeenCalledWith(ALICE);
    expect(pageLocation.replace).not.toHaveBeenCalled();
    await act(async () => finishCleanup());
    expect(pageLocation.replace.mock.calls).toEqual([['/auth/login/psw']]);
  });

  it('is dropped while the add-server dialog is open', async () => {
    storeSession(ALICE);
    store.set(addServerDialogOpenAtom, true);
    const auth = mount();
    await act(async () => void window.dispatchEvent(new Event(SESSION_EXPIRED_EVENT)));
    expect(readStoredSession()?.user?.id).toBe(ALICE);
    expect(auth().user?.id).toBe(ALICE);
    store.set(addServerDialogOpenAtom, false);
    await act(async () => void window.dispatchEvent(new Event(SESSION_EXPIRED_EVENT)));
    expect(readStoredSession()).toBeNull();
    expect(pageLocation.replace).toHaveBeenCalledWith('/auth/login/psw');
  });

  it('a demanded password change leaves for the change page', async () => {
    mount();
    await act(async () => void window.dispatchEvent(new Event(PASSWORD_CHANGE_REQUIRED_EVENT)));
    expect(pageLocation.replace).toHaveBeenCalledWith('/auth/change-password-required');
  });
});

describe('the profile', () => {
  it('is reloaded and changed only while someone is signed in', async () => {
    const auth = mount();
    await expect(auth().refreshProfile()).resolves.toBeNull();
    expect(seen).toEqual([]);
    storeSession(ALICE);
    await act(async () => void window.dispatchEvent(new StorageEvent('storage', { key: 'qiro-desk.session' })));
    routes['PATCH /v1/me'] = (request) => ({ status: 200, data: profile(ALICE, request.body as Partial<Profile>) });
    await act(() => auth().updateProfile({ fullName: 'Alice A', unit: null, theme: 'dark' }));
    expect(seen.at(-1)).toMatchObject({ key: 'PATCH /v1/me', body: { fullName: 'Alice A', unit: null, theme: 'dark' } });
    expect(auth().profile).toMatchObject({ fullName: 'Alice A', theme: 'dark' });
    routes['GET /v1/me'] = () => problem(404, 'NOT_FOUND');
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await act(() => expect(auth().refreshProfile()).rejects.toBeInstanceOf(AxiosError));
    expect(log).toHaveBeenCalledWith('Failed to refresh profile:', expect.objectContaining({ name: 'HttpRequestError' }));
  });
});
