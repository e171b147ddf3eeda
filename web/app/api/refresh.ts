// Token renewal. Within one page exactly one refresh of a configuration runs at a time: the
// `refreshing` flag is set before the first await, and everyone who comes later waits in the
// queue for the same result. Across desktop windows the configuration's coordinateRefresh hook
// serialises rotation.
import axios, { isAxiosError } from 'axios';
import { refreshResponseSchema } from '../contracts/auth';
import { activeAuthConfig, activeAuthConfigOrNull, type AuthConfig } from './auth-config';
import { loggableError } from './loggable-error';
import { awaitRenewalAnswer, RenewalUnansweredError, unansweredUnlessStored } from './renewal-answer';
import { readAnswer, UnreadableAnswerError } from './unreadable-answer';

export const REFRESH_PATH = '/v1/auth/refresh';
const SIGN_OUT_PATH = '/v1/auth/logout';
// How long the callers of a refresh wait for its answer once the request went out. The refresh
// itself waits longer for a late answer (renewal-answer.ts) and keeps it whenever it comes.
export const REFRESH_TIMEOUT_MS = 8000;
// The longest the callers wait in all, the wait for another window's rotation included.
export const CALLERS_LONGEST_WAIT_MS = 20_000;
export const NO_REFRESH_TOKEN_MESSAGE = 'No refresh token available';
export const ROTATION_STOPPED_MESSAGE = 'The token rotation was stopped before it finished';
export const SIGNED_OUT_DURING_REFRESH_MESSAGE = 'The session was removed while its refresh was under way';
export const REFRESH_OVERDUE_MESSAGE = 'The token refresh has not been answered in time';

// The callers stopped waiting; the refresh itself goes on and stores its answer when it comes.
export class RefreshOverdueError extends Error {
  override name = 'RefreshOverdueError';

  constructor() {
    super(REFRESH_OVERDUE_MESSAGE);
  }
}

interface Waiter {
  resolve(token: string): void;
  reject(error: unknown): void;
}

interface RefreshState {
  refreshing: boolean;
  queue: Waiter[];
  // Set while a refresh runs past its callers' wait: whoever comes then is told so at once.
  overdue: RefreshOverdueError | null;
  // The refresh under way, to its end (answered or given up); a sign-out waits for it.
  running: Promise<unknown> | null;
}

// Weakly keyed: a configuration nobody references any more is dropped with its state.
const states = new WeakMap<AuthConfig, RefreshState>();

export function refreshStateOf(config: AuthConfig): RefreshState {
  let state = states.get(config);
  if (!state) {
    state = { refreshing: false, queue: [], overdue: null, running: null };
    states.set(config, state);
  }
  return state;
}

// The person signed out while the renewal was under way: the session it answered is ended too,
// with its own token, so nothing the client was about to hold outlives the sign-out.
function endAnsweredSession(baseURL: string, accessToken: string): void {
  axios
    .create({ baseURL })
    .post(SIGN_OUT_PATH, null, { headers: { Authorization: `Bearer ${accessToken}` } })
    .catch((error: unknown) => console.error('Ending the Session a refresh answered failed:', loggableError(error)));
}

// Sent through a client of its own, so no interceptor adds a bearer token or the client header.
async function rotate(config: AuthConfig, mayProceed: () => boolean, sent: () => void): Promise<string> {
  const refreshToken = config.readSnapshot()?.refreshToken;
  if (!refreshToken) throw new Error(NO_REFRESH_TOKEN_MESSAGE);
  if (!mayProceed()) throw new Error(ROTATION_STOPPED_MESSAGE);
  const client = axios.create({ baseURL: config.baseURL, headers: { 'Content-Type': 'application/json' } });
  const request = client.post<unknown>(REFRESH_PATH, { refreshToken });
  sent();
  const answered = request.then((response) => readAnswer(refreshResponseSchema, response.data, REFRESH_PATH));
  return awaitRenewalAnswer(answered, {
    // Whatever became of the lease or of the waits meanwhile: the token sent is spent.
    keep: (answer) => {
      const current = config.readSnapshot();
      if (!current) {
        endAnsweredSession(config.baseURL, answer.accessToken);
        throw new Error(SIGNED_OUT_DURING_REFRESH_MESSAGE);
      }
      if (current.refreshToken !== refreshToken) return current.accessToken;
      config.saveTokens({
        access_token: answer.accessToken,
        refresh_token: answer.refreshToken,
        expires_in: answer.expiresIn,
      });
      return answer.accessToken;
    },
    unanswered: () => {
      const current = config.readSnapshot();
      return unansweredUnlessStored(current && current.refreshToken !== refreshToken ? current.accessToken : null);
    },
  });
}

export function refreshAccessToken(config: AuthConfig): Promise<string> {
  const state = refreshStateOf(config);
  state.refreshing = true;
  let stopWaiting: (error: RefreshOverdueError) => void = () => undefined;
  const overdue = new Promise<never>((_resolve, reject) => (stopWaiting = reject));
  let timer: ReturnType<typeof setTimeout> | undefined;
  const stopCallersWaiting = () => {
    if (state.overdue) return;
    const error = new RefreshOverdueError();
    state.overdue = error;
    for (const waiter of state.queue.splice(0)) waiter.reject(error);
    stopWaiting(error);
  };
  // Counted from the request, so a wait for another window's rotation does not cut it short;
  // that wait itself may last as long as the other window waits for its answer, more than any
  // request should wait for a token.
  const longest = setTimeout(stopCallersWaiting, CALLERS_LONGEST_WAIT_MS);
  const sent = () => {
    clearTimeout(timer);
    timer = setTimeout(stopCallersWaiting, REFRESH_TIMEOUT_MS);
  };
  const settle = (outcome: { token: string } | { error: unknown }) => {
    clearTimeout(timer);
    clearTimeout(longest);
    const waiters = state.queue.splice(0);
    state.refreshing = false;
    state.overdue = null;
    state.running = null;
    for (const waiter of waiters) {
      if ('token' in outcome) waiter.resolve(outcome.token);
      else waiter.reject(outcome.error);
    }
  };
  const run = async () => {
    const snapshot = config.readSnapshot();
    if (!snapshot?.refreshToken) throw new Error(NO_REFRESH_TOKEN_MESSAGE);
    if (!config.coordinateRefresh) return rotate(config, () => true, sent);
    return config.coordinateRefresh({
      observedRefreshToken: snapshot.refreshToken,
      readLatest: () => {
        const latest = config.readSnapshot();
        return latest ? { accessToken: latest.accessToken, refreshToken: latest.refreshToken } : null;
      },
      rotate: (mayProceed = () => true) => rotate(config, mayProceed, sent),
    });
  };
  const refreshed = run().then(
    (token) => {
      settle({ token });
      return token;
    },
    (error: unknown) => {
      settle({ error });
      throw error;
    },
  );
  state.running = refreshed.catch(() => undefined);
  return Promise.race([refreshed, overdue]);
}

export function waitForRefresh(config: AuthConfig): Promise<string> {
  const state = refreshStateOf(config);
  if (state.overdue) return Promise.reject(state.overdue);
  return new Promise((resolve, reject) => state.queue.push({ resolve, reject }));
}

// Refused (401/403) or impossible (no refresh token, coordinator time-out, vanished session):
// the session is over. A network failure, another status, an answer that cannot be read (a
// captive portal's page, a cut-off body), one still awaited or one never answered leaves it for
// the next request.
export function isFatalRefreshError(error: unknown): boolean {
  if (error instanceof UnreadableAnswerError || error instanceof RefreshOverdueError || error instanceof RenewalUnansweredError) {
    return false;
  }
  if (!isAxiosError(error)) return true;
  const status = error.response?.status;
  return status === 401 || status === 403;
}

function storedAccessToken(config: AuthConfig): string | null {
  return config.readSnapshot()?.accessToken || null;
}

// The token a request sent now carries. A failed renewal never fails the request by itself.
export async function accessTokenFor(config: AuthConfig): Promise<string | null> {
  const snapshot = config.readSnapshot();
  if (!snapshot) return null;
  if (!snapshot.expiring) return snapshot.accessToken || null;
  const state = refreshStateOf(config);
  if (!state.refreshing && !snapshot.refreshToken) return snapshot.accessToken || null;
  try {
    return await (state.refreshing ? waitForRefresh(config) : refreshAccessToken(config));
  } catch {
    return storedAccessToken(config);
  }
}

// Resolves once the refresh under way (if any) has ended, answered or given up: a sign-out sends
// its request with the session the refresh brings, not with the token it replaces.
export async function refreshUnderWaySettled(config: AuthConfig | null = activeAuthConfigOrNull()): Promise<void> {
  if (config) await refreshStateOf(config).running;
}

export function getAccessToken(): Promise<string | null> {
  return accessTokenFor(activeAuthConfig());
}

// For callers outside the core client that met an authentication failure (sockets, streams).
export async function recoverAuthentication(): Promise<'fatal' | 'retry'> {
  const config = activeAuthConfig();
  const state = refreshStateOf(config);
  if (!state.refreshing && !config.readSnapshot()?.refreshToken) return 'fatal';
  try {
    await (state.refreshing ? waitForRefresh(config) : refreshAccessToken(config));
    return 'retry';
  } catch (error) {
    return isFatalRefreshError(error) ? 'fatal' : 'retry';
  }
}
