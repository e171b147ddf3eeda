import axios, { AxiosError, AxiosHeaders, type AxiosAdapter, type InternalAxiosRequestConfig } from 'axios';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { HostBridge } from '../../desktop/host-bridge';
import { addClientIdentificationHeader } from '../boot/client-identification-header';
import type { SavedTokens } from './auth-config';
import { configureApiClient } from './configure';
import { chatInstance, coreInstance, notificationInstance } from './instances';
import { apiMutator, chatApiMutator } from './mutator';
import { getAccessToken, recoverAuthentication, REFRESH_PATH, REFRESH_TIMEOUT_MS } from './refresh';
import { RENEWAL_ANSWER_WAIT_MS } from './renewal-answer';
import { UnreadableAnswerError } from './unreadable-answer';

interface Seen {
  method: string;
  path: string;
  baseURL: string | undefined;
  authorization: string | undefined;
  client: string | undefined;
  contentType: string | undefined;
  timeout: number | undefined;
  body: unknown;
  signal: AbortSignal | undefined;
}
type Answer = { status: number; data?: unknown } | { network: true };
type Route = (request: Seen) => Answer | Promise<Answer>;

let seen: Seen[];
let route: Route;

const adapter: AxiosAdapter = async (config: InternalAxiosRequestConfig) => {
  const headers = AxiosHeaders.from(config.headers);
  const request: Seen = {
    method: (config.method ?? 'get').toUpperCase(),
    path: config.url ?? '',
    baseURL: config.baseURL,
    authorization: headers.get('Authorization')?.toString(),
    client: headers.get('X-Qiro-Client')?.toString(),
    contentType: headers.get('Content-Type')?.toString(),
    timeout: config.timeout,
    body: typeof config.data === 'string' ? JSON.parse(config.data) : config.data,
    signal: config.signal as AbortSignal | undefined,
  };
  seen.push(request);
  if (config.signal?.aborted) throw new axios.CanceledError(undefined, undefined, config);
  const answer = await route(request);
  if ('network' in answer) throw new AxiosError('Network Error', 'ERR_NETWORK', config);
  const response = { status: answer.status, statusText: '', headers: {}, config, data: answer.data };
  if (answer.status >= 200 && answer.status < 300) return response;
  throw new AxiosError(`status ${answer.status}`, 'ERR_BAD_RESPONSE', config, {}, response);
};

function problem(status: number, code: string) {
  return { status, data: { type: 'about:blank', title: code, status, code } };
}

// A small stand-in for the stored session of one organisation.
function sessionStore(initial: { access: string; refresh: string; expiring: boolean }) {
  const store = {
    access_token: initial.access,
    refresh_token: initial.refresh,
    expiring: initial.expiring,
    saved: [] as SavedTokens[],
    expired: vi.fn(),
    passwordChange: vi.fn(),
  };
  return {
    store,
    options: {
      baseURL: 'https://api.acme.example',
      chatBaseURL: 'https://chat.acme.example',
      notificationBaseURL: 'https://notify.acme.example',
      readSession: () => (store.access_token || store.refresh_token ? store : null),
      saveTokens: (tokens: SavedTokens) => {
        store.saved.push(tokens);
        store.access_token = tokens.access_token;
        store.refresh_token = tokens.refresh_token;
        store.expiring = false;
      },
      isSessionExpiring: () => store.expiring,
      onSessionExpired: store.expired,
      onPasswordChangeRequired: store.passwordChange,
    },
  };
}

function refreshAnswer(token: string, refresh = `${token}-refresh`): Answer {
  return { status: 200, data: { accessToken: token, refreshToken: refresh, expiresIn: 900 } };
}

const refreshes = () => seen.filter((request) => request.path === REFRESH_PATH);

beforeEach(() => {
  seen = [];
  route = () => ({ status: 200, data: { ok: true } });
  axios.defaults.adapter = adapter;
  for (const instance of [coreInstance, chatInstance, notificationInstance]) instance.defaults.adapter = adapter;
});
afterEach(() => {
  delete window.__QIRO_HOST__;
});

describe('the token rule', () => {
  it('sends the stored token of a session that is not expiring', async () => {
    configureApiClient(sessionStore({ access: 'a1', refresh: 'r1', expiring: false }).options);
    await apiMutator({ url: '/v1/me', method: 'GET' });
    expect(seen).toMatchObject([{ path: '/v1/me', baseURL: 'https://api.acme.example', authorization: 'Bearer a1' }]);
  });

  it('ten requests with an expiring session start exactly one refresh and all carry its token', async () => {
    const { store, options } = sessionStore({ access: 'old', refresh: 'r1', expiring: true });
    configureApiClient(options);
    route = async (request) => {
      if (request.path === REFRESH_PATH) {
        await new Promise((resolve) => setTimeout(resolve, 20));
        return refreshAnswer('new');
      }
      return { status: 200, data: request.authorization };
    };
    const answers = await Promise.all(Array.from({ length: 10 }, () => apiMutator<string>({ url: '/v1/me', method: 'GET' })));
    expect(refreshes()).toHaveLength(1);
    expect(answers).toEqual(Array(10).fill('Bearer new'));
    expect(store.saved).toEqual([{ access_token: 'new', refresh_token: 'new-refresh', expires_in: 900 }]);
  });

  it('sends the refresh through a client of its own: no bearer, no client header, never cut off by a time limit', async () => {
    window.__QIRO_HOST__ = {} as HostBridge;
    const identification = coreInstance.interceptors.request.use(addClientIdentificationHeader);
    configureApiClient(sessionStore({ access: 'old', refresh: 'r1', expiring: true }).options);
    route = (request) => (request.path === REFRESH_PATH ? refreshAnswer('new') : { status: 200 });
    await apiMutator({ url: '/v1/me', method: 'GET' });
    const [refresh, me] = seen;
    expect(refresh).toMatchObject({ path: REFRESH_PATH, method: 'POST', authorization: undefined, client: undefined });
    expect(refresh?.timeout).toBe(0);
    expect(refresh?.signal).toBeUndefined();
    expect(refresh?.body).toEqual({ refreshToken: 'r1' });
    expect(me?.client).toMatch(/^QiroDesk\/0\.2\.44/);
    coreInstance.interceptors.request.eject(identification);
  });

  it.each([
    ['the refresh fails for a network reason', { network: true } as Answer],
    ['the refresh answers 500', { status: 500 }],
  ])('still sends the request with the stored token when %s', async (_name, refreshResult) => {
    const { store, options } = sessionStore({ access: 'old', refresh: 'r1', expiring: true });
    configureApiClient(options);
    route = (request) => (request.path === REFRESH_PATH ? refreshResult : { status: 200 });
    await apiMutator({ url: '/v1/me', method: 'GET' });
    expect(seen.at(-1)).toMatchObject({ path: '/v1/me', authorization: 'Bearer old' });
    expect(store.expired).not.toHaveBeenCalled();
  });

  it('a refresh answered after its callers stopped waiting is stored, and nobody sends the spent token meanwhile', async () => {
    vi.useFakeTimers();
    try {
      const { store, options } = sessionStore({ access: 'old', refresh: 'r1', expiring: true });
      configureApiClient(options);
      route = async (request) => {
        if (request.path !== REFRESH_PATH) return { status: 200, data: request.authorization };
        await new Promise((resolve) => setTimeout(resolve, REFRESH_TIMEOUT_MS + 2000));
        return refreshAnswer('new');
      };
      const first = apiMutator<string>({ url: '/v1/me', method: 'GET' });
      await vi.advanceTimersByTimeAsync(REFRESH_TIMEOUT_MS);
      // A failed renewal never fails the request: it goes out with the stored token.
      expect(await first).toBe('Bearer old');
      const meanwhile = apiMutator<string>({ url: '/v1/me', method: 'GET' });
      await vi.advanceTimersByTimeAsync(0);
      expect(await meanwhile).toBe('Bearer old');
      expect(await recoverAuthentication()).toBe('retry');
      expect(store.saved).toEqual([]);

      await vi.advanceTimersByTimeAsync(2000);
      expect(store.saved).toEqual([{ access_token: 'new', refresh_token: 'new-refresh', expires_in: 900 }]);
      expect(await apiMutator<string>({ url: '/v1/me', method: 'GET' })).toBe('Bearer new');
      expect(refreshes()).toHaveLength(1);
      expect(store.expired).not.toHaveBeenCalled();
    } finally {
      vi.useRealTimers();
    }
  });

  it('does not store an answer that comes after the session was removed, and ends that session at the service', async () => {
    const { store, options } = sessionStore({ access: 'old', refresh: 'r1', expiring: true });
    configureApiClient(options);
    route = (request) => {
      if (request.path !== REFRESH_PATH) return { status: 204 };
      store.access_token = '';
      store.refresh_token = '';
      return refreshAnswer('new');
    };
    expect(await getAccessToken()).toBeNull();
    expect(store.saved).toEqual([]);
    await vi.waitFor(() => expect(seen.filter((request) => request.path === '/v1/auth/logout')).toHaveLength(1));
    expect(seen.at(-1)).toMatchObject({ method: 'POST', baseURL: 'https://api.acme.example', authorization: 'Bearer new' });
  });

  describe('a refresh that is never answered', () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    // The service answers the first refresh only when the test says so; later ones at once.
    function heldFirstRefresh() {
      let answerFirst: () => void = () => undefined;
      route = async (request) => {
        if (request.path !== REFRESH_PATH) return { status: 200, data: request.authorization };
        if (refreshes().length > 1) return refreshAnswer('second');
        await new Promise<void>((resolve) => (answerFirst = resolve));
        return refreshAnswer('late');
      };
      return () => answerFirst();
    }

    it('ends its wait, lets the next need renew again, and still stores an answer that comes later', async () => {
      const { store, options } = sessionStore({ access: 'old', refresh: 'r1', expiring: true });
      configureApiClient(options);
      const answerFirst = heldFirstRefresh();
      const first = apiMutator<string>({ url: '/v1/me', method: 'GET' });
      await vi.advanceTimersByTimeAsync(RENEWAL_ANSWER_WAIT_MS - 1000);
      expect(await first).toBe('Bearer old');
      // Still waiting for the late answer: nobody sends the token a second time yet.
      expect(await apiMutator<string>({ url: '/v1/me', method: 'GET' })).toBe('Bearer old');
      expect(refreshes()).toHaveLength(1);

      await vi.advanceTimersByTimeAsync(2000);
      expect(await recoverAuthentication()).toBe('retry');
      expect(refreshes()).toHaveLength(2);
      expect(store.saved.map((tokens) => tokens.access_token)).toEqual(['second']);
      expect(await apiMutator<string>({ url: '/v1/me', method: 'GET' })).toBe('Bearer second');

      // The first answer lands after a newer session was stored: the newer one stays.
      answerFirst();
      await vi.advanceTimersByTimeAsync(0);
      expect(store.saved.map((tokens) => tokens.access_token)).toEqual(['second']);
      expect(store.expired).not.toHaveBeenCalled();
    });

    it('is kept when it lands after the wait ended and nothing newer was stored', async () => {
      const { store, options } = sessionStore({ access: 'old', refresh: 'r1', expiring: true });
      configureApiClient(options);
      const answerFirst = heldFirstRefresh();
      const first = getAccessToken();
      await vi.advanceTimersByTimeAsync(RENEWAL_ANSWER_WAIT_MS + 1000);
      expect(await first).toBe('old');
      answerFirst();
      await vi.advanceTimersByTimeAsync(0);
      expect(store.saved.map((tokens) => tokens.access_token)).toEqual(['late']);
      expect(await getAccessToken()).toBe('late');
      expect(refreshes()).toHaveLength(1);
    });

    it('takes, when its wait ends, the session another window stored meanwhile', async () => {
      const { store, options } = sessionStore({ access: 'old', refresh: 'r1', expiring: true });
      configureApiClient(options);
      heldFirstRefresh();
      const outcome = recoverAuthentication();
      await vi.advanceTimersByTimeAsync(REFRESH_TIMEOUT_MS + 1000);
      Object.assign(store, { access_token: 'other-window', refresh_token: 'r2', expiring: false });
      await vi.advanceTimersByTimeAsync(RENEWAL_ANSWER_WAIT_MS);
      expect(await outcome).toBe('retry');
      expect(await getAccessToken()).toBe('other-window');
      expect(refreshes()).toHaveLength(1);
      // The next renewal starts from what storage holds.
      store.expiring = true;
      expect(await getAccessToken()).toBe('second');
      expect(refreshes().map((request) => request.body)).toEqual([{ refreshToken: 'r1' }, { refreshToken: 'r2' }]);
    });
  });

  it('does not refresh an expiring session without a refresh token', async () => {
    configureApiClient(sessionStore({ access: 'only', refresh: '', expiring: true }).options);
    expect(await getAccessToken()).toBe('only');
    expect(seen).toEqual([]);
  });
});

describe('401 handling of the core client', () => {
  it('refreshes once and replays once; a second 401 on the replay fails without another refresh', async () => {
    const { store, options } = sessionStore({ access: 'a1', refresh: 'r1', expiring: false });
    configureApiClient(options);
    route = (request) => (request.path === REFRESH_PATH ? refreshAnswer('a2') : problem(401, 'TOKEN_EXPIRED'));
    const failure = await apiMutator({ url: '/v1/me', method: 'GET' }).catch((error: unknown) => error);
    expect(seen.map((request) => [request.path, request.authorization])).toEqual([
      ['/v1/me', 'Bearer a1'],
      [REFRESH_PATH, undefined],
      ['/v1/me', 'Bearer a2'],
    ]);
    expect((failure as AxiosError).response?.status).toBe(401);
    expect(store.expired).not.toHaveBeenCalled();
  });

  it('two 401s arriving together cause one refresh, and both are replayed with its token', async () => {
    configureApiClient(sessionStore({ access: 'a1', refresh: 'r1', expiring: false }).options);
    route = (request) => {
      if (request.path === REFRESH_PATH) return refreshAnswer('a2');
      return request.authorization === 'Bearer a2' ? { status: 200, data: request.path } : problem(401, 'TOKEN_EXPIRED');
    };
    const answers = await Promise.all([apiMutator({ url: '/v1/a', method: 'GET' }), apiMutator({ url: '/v1/b', method: 'GET' })]);
    expect(answers).toEqual(['/v1/a', '/v1/b']);
    expect(refreshes()).toHaveLength(1);
  });

  it('queues a 401 that arrives while a refresh runs and replays it with the new token', async () => {
    configureApiClient(sessionStore({ access: 'a1', refresh: 'r1', expiring: false }).options);
    let releaseRefresh: () => void = () => undefined;
    route = (request) => {
      if (request.path === REFRESH_PATH) return new Promise((resolve) => (releaseRefresh = () => resolve(refreshAnswer('a2'))));
      return request.authorization === 'Bearer a2' ? { status: 200, data: request.path } : problem(401, 'TOKEN_EXPIRED');
    };
    const first = apiMutator({ url: '/v1/first', method: 'GET' });
    await vi.waitFor(() => expect(refreshes()).toHaveLength(1));
    const second = apiMutator({ url: '/v1/second', method: 'GET' });
    await vi.waitFor(() => expect(seen.filter((r) => r.path === '/v1/second')).toHaveLength(1));
    releaseRefresh();
    expect(await Promise.all([first, second])).toEqual(['/v1/first', '/v1/second']);
    expect(refreshes()).toHaveLength(1);
  });

  it('a refused refresh is fatal: onSessionExpired once, and every waiter fails with the same error', async () => {
    const { store, options } = sessionStore({ access: 'a1', refresh: 'r1', expiring: false });
    configureApiClient(options);
    let releaseRefresh: () => void = () => undefined;
    route = (request) =>
      request.path === REFRESH_PATH
        ? new Promise((resolve) => (releaseRefresh = () => resolve(problem(401, 'SESSION_REVOKED'))))
        : problem(401, 'TOKEN_EXPIRED');
    const first = apiMutator({ url: '/v1/a', method: 'GET' }).catch((error: unknown) => error);
    await vi.waitFor(() => expect(refreshes()).toHaveLength(1));
    const second = apiMutator({ url: '/v1/b', method: 'GET' }).catch((error: unknown) => error);
    await vi.waitFor(() => expect(seen.filter((r) => r.path === '/v1/b')).toHaveLength(1));
    releaseRefresh();
    const [a, b] = await Promise.all([first, second]);
    expect(a).toBe(b);
    expect((a as AxiosError).config?.url).toBe(REFRESH_PATH);
    expect(store.expired).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['500', problem(500, 'INTERNAL_ERROR'), 500],
    ['a time-out', { network: true } as Answer, undefined],
  ])('a refresh failing with %s fails the request with that error and keeps the session', async (_name, answer, status) => {
    const { store, options } = sessionStore({ access: 'a1', refresh: 'r1', expiring: false });
    configureApiClient(options);
    route = (request) => (request.path === REFRESH_PATH ? answer : problem(401, 'TOKEN_EXPIRED'));
    const failure = (await apiMutator({ url: '/v1/me', method: 'GET' }).catch((error: unknown) => error)) as AxiosError;
    expect(failure.config?.url).toBe(REFRESH_PATH);
    expect(failure.response?.status).toBe(status);
    expect(store.expired).not.toHaveBeenCalled();
    expect(store.access_token).toBe('a1');
  });

  it.each([
    ['truncated JSON', '{"accessToken":"a2","refre'],
    ['an HTML captive page', '<html><body>Sign in to the hotel network</body></html>'],
    ['an empty body', ''],
    ['JSON of another shape', { token: 'a2' }],
  ])('a refresh answered 200 with %s keeps the session and is tried again later', async (_name, data) => {
    const { store, options } = sessionStore({ access: 'a1', refresh: 'r1', expiring: false });
    configureApiClient(options);
    route = (request) => (request.path === REFRESH_PATH ? { status: 200, data } : problem(401, 'TOKEN_EXPIRED'));
    await expect(apiMutator({ url: '/v1/me', method: 'GET' })).rejects.toThrow(UnreadableAnswerError);
    expect(store.expired).not.toHaveBeenCalled();
    expect(store).toMatchObject({ access_token: 'a1', refresh_token: 'r1', saved: [] });
    expect(await recoverAuthentication()).toBe('retry');

    route = (request) => (request.path === REFRESH_PATH ? refreshAnswer('a2') : request.authorization === 'Bearer a2' ? { status: 200, data: 'me' } : problem(401, 'TOKEN_EXPIRED'));
    await expect(apiMutator({ url: '/v1/me', method: 'GET' })).resolves.toBe('me');
    expect(refreshes()).toHaveLength(3);
  });

  it('a refresh without a refresh token is fatal', async () => {
    const { store, options } = sessionStore({ access: 'a1', refresh: '', expiring: false });
    configureApiClient(options);
    route = () => problem(401, 'TOKEN_EXPIRED');
    await expect(apiMutator({ url: '/v1/me', method: 'GET' })).rejects.toThrow('No refresh token available');
    expect(store.expired).toHaveBeenCalledTimes(1);
  });

  it.each(['/v1/auth/login', '/v1/auth/otp/verify', 'https://api.acme.example/v1/auth/google/callback'])(
    'hands a 401 from %s to the caller without a refresh',
    async (url) => {
      const { store, options } = sessionStore({ access: 'a1', refresh: 'r1', expiring: false });
      configureApiClient(options);
      route = () => problem(401, 'UNAUTHENTICATED');
      await expect(apiMutator({ url, method: 'POST', data: {} })).rejects.toMatchObject({ response: { status: 401 } });
      expect(refreshes()).toEqual([]);
      expect(store.expired).not.toHaveBeenCalled();
    },
  );

  it('a chat 401 reaches the caller unchanged and starts no refresh', async () => {
    configureApiClient(sessionStore({ access: 'a1', refresh: 'r1', expiring: false }).options);
    route = () => problem(401, 'TOKEN_EXPIRED');
    await expect(chatApiMutator({ url: '/v1/chat/conversations', method: 'GET' })).rejects.toMatchObject({
      response: { status: 401 },
    });
    expect(seen).toMatchObject([{ baseURL: 'https://chat.acme.example', authorization: 'Bearer a1' }]);
  });

  it("sends a caller's own Authorization and base address unchanged, and never answers its 401 with this session", async () => {
    configureApiClient(sessionStore({ access: 'a1', refresh: 'r1', expiring: true }).options);
    route = () => problem(401, 'UNAUTHENTICATED');
    const call = apiMutator(
      { url: '/v1/me', method: 'GET' },
      { baseURL: 'https://api.other.example', headers: { Authorization: 'Bearer theirs' } },
    );
    await expect(call).rejects.toMatchObject({ response: { status: 401 } });
    expect(seen).toMatchObject([{ baseURL: 'https://api.other.example', authorization: 'Bearer theirs' }]);
  });

  it('finishes a request begun before a reconfiguration with the configuration it captured', async () => {
    const first = sessionStore({ access: 'org-a', refresh: 'ra', expiring: false });
    const second = sessionStore({ access: 'org-b', refresh: 'rb', expiring: false });
    configureApiClient(first.options);
    let answerFirst: () => void = () => undefined;
    route = (request) => {
      if (request.path === REFRESH_PATH) return problem(401, 'SESSION_REVOKED');
      return new Promise((resolve) => (answerFirst = () => resolve(problem(401, 'TOKEN_EXPIRED'))));
    };
    const call = apiMutator({ url: '/v1/me', method: 'GET' }).catch((error: unknown) => error);
    await vi.waitFor(() => expect(seen).toHaveLength(1));
    configureApiClient(second.options);
    answerFirst();
    await call;
    expect(refreshes()[0]?.body).toEqual({ refreshToken: 'ra' });
    expect(first.store.expired).toHaveBeenCalledTimes(1);
    expect(second.store.expired).not.toHaveBeenCalled();
  });
});

describe('other answers and requests', () => {
  it.each([
    ['FORBIDDEN', 0],
    ['PASSWORD_CHANGE_REQUIRED', 1],
  ])('a 403 with %s fails the request and announces a password change %i times', async (code, times) => {
    const { store, options } = sessionStore({ access: 'a1', refresh: 'r1', expiring: false });
    configureApiClient(options);
    route = () => problem(403, code);
    await expect(apiMutator({ url: '/v1/drive/files', method: 'GET' })).rejects.toMatchObject({ response: { status: 403 } });
    expect(store.passwordChange).toHaveBeenCalledTimes(times);
  });

  it('lets the browser write the multipart boundary of a form upload', async () => {
    configureApiClient(sessionStore({ access: 'a1', refresh: 'r1', expiring: false }).options);
    const form = new FormData();
    form.append('file', new Blob(['x']), 'x.txt');
    await apiMutator({ url: '/v1/drive/files', method: 'POST', data: form, headers: { 'Content-Type': 'multipart/form-data' } });
    // What is left is the HTTP client's default, which its browser adapter drops for form data.
    expect(seen[0]?.contentType).not.toMatch(/^multipart\/form-data/);
  });

  it('aborts at once for a signal already aborted, and later when the signal aborts or cancel() is called', async () => {
    configureApiClient(sessionStore({ access: 'a1', refresh: 'r1', expiring: false }).options);
    const aborted = new AbortController();
    aborted.abort();
    await expect(apiMutator({ url: '/v1/a', method: 'GET', signal: aborted.signal })).rejects.toMatchObject({ code: 'ERR_CANCELED' });

    // The service never answers: only the abort, reaching the request in flight, ends it.
    route = (request) =>
      new Promise((_resolve, reject) =>
        request.signal?.addEventListener('abort', () => reject(new axios.CanceledError(undefined, undefined, undefined))),
      );
    const caller = new AbortController();
    const pending = apiMutator({ url: '/v1/b', method: 'GET' }, { signal: caller.signal });
    await vi.waitFor(() => expect(seen.map((request) => request.path)).toContain('/v1/b'));
    const inFlight = seen.at(-1)!;
    expect(inFlight.signal?.aborted).toBe(false);
    caller.abort();
    await expect(pending).rejects.toMatchObject({ code: 'ERR_CANCELED' });
    expect(inFlight.signal?.aborted).toBe(true);

    const cancelled = apiMutator({ url: '/v1/c', method: 'GET' });
    await vi.waitFor(() => expect(seen.map((request) => request.path)).toContain('/v1/c'));
    cancelled.cancel();
    await expect(cancelled).rejects.toMatchObject({ code: 'ERR_CANCELED' });
    expect(seen.at(-1)?.signal?.aborted).toBe(true);
  });

  it('recoverAuthentication answers fatal without a refresh token and retry after a network failure', async () => {
    configureApiClient(sessionStore({ access: 'a1', refresh: '', expiring: false }).options);
    expect(await recoverAuthentication()).toBe('fatal');
    configureApiClient(sessionStore({ access: 'a1', refresh: 'r1', expiring: false }).options);
    route = () => ({ network: true });
    expect(await recoverAuthentication()).toBe('retry');
    route = () => problem(403, 'FORBIDDEN');
    expect(await recoverAuthentication()).toBe('fatal');
  });
});
