// Token renewal. Within one page exactly one refresh of a configuration runs at a time: the
// `refreshing` flag is set before the first await, and everyone who comes later waits in the
// queue for the same result. Across desktop windows the configuration's coordinateRefresh hook
// serialises rotation.
import axios, { isAxiosError } from 'axios';
import { refreshResponseSchema } from '../contracts/auth';
import { activeAuthConfig, type AuthConfig } from './auth-config';
import { readAnswer, UnreadableAnswerError } from './unreadable-answer';

export const REFRESH_PATH = '/v1/auth/refresh';
export const REFRESH_TIMEOUT_MS = 8000;
export const NO_REFRESH_TOKEN_MESSAGE = 'No refresh token available';
export const ROTATION_STOPPED_MESSAGE = 'The token rotation was stopped before it finished';

interface Waiter {
  resolve(token: string): void;
  reject(error: unknown): void;
}

interface RefreshState {
  refreshing: boolean;
  queue: Waiter[];
}

// Weakly keyed: a configuration nobody references any more is dropped with its state.
const states = new WeakMap<AuthConfig, RefreshState>();

export function refreshStateOf(config: AuthConfig): RefreshState {
  let state = states.get(config);
  if (!state) {
    state = { refreshing: false, queue: [] };
    states.set(config, state);
  }
  return state;
}

// Sent through a client of its own, so no interceptor adds a bearer token or the client header.
async function rotate(config: AuthConfig, mayProceed: () => boolean = () => true): Promise<string> {
  const refreshToken = config.readSnapshot()?.refreshToken;
  if (!refreshToken) throw new Error(NO_REFRESH_TOKEN_MESSAGE);
  if (!mayProceed()) throw new Error(ROTATION_STOPPED_MESSAGE);
  const client = axios.create({
    baseURL: config.baseURL,
    timeout: REFRESH_TIMEOUT_MS,
    headers: { 'Content-Type': 'application/json' },
  });
  const response = await client.post<unknown>(REFRESH_PATH, { refreshToken });
  const answer = readAnswer(refreshResponseSchema, response.data, REFRESH_PATH);
  if (!mayProceed()) throw new Error(ROTATION_STOPPED_MESSAGE);
  config.saveTokens({
    access_token: answer.accessToken,
    refresh_token: answer.refreshToken,
    expires_in: answer.expiresIn,
  });
  return answer.accessToken;
}

export function refreshAccessToken(config: AuthConfig): Promise<string> {
  const state = refreshStateOf(config);
  state.refreshing = true;
  const settle = (outcome: { token: string } | { error: unknown }) => {
    const waiters = state.queue.splice(0);
    state.refreshing = false;
    for (const waiter of waiters) {
      if ('token' in outcome) waiter.resolve(outcome.token);
      else waiter.reject(outcome.error);
    }
  };
  const run = async () => {
    const snapshot = config.readSnapshot();
    if (!snapshot?.refreshToken) throw new Error(NO_REFRESH_TOKEN_MESSAGE);
    if (!config.coordinateRefresh) return rotate(config);
    return config.coordinateRefresh({
      observedRefreshToken: snapshot.refreshToken,
      readLatest: () => {
        const latest = config.readSnapshot();
        return latest ? { accessToken: latest.accessToken, refreshToken: latest.refreshToken } : null;
      },
      rotate: (mayProceed) => rotate(config, mayProceed),
    });
  };
  return run().then(
    (token) => {
      settle({ token });
      return token;
    },
    (error: unknown) => {
      settle({ error });
      throw error;
    },
  );
}

export function waitForRefresh(config: AuthConfig): Promise<string> {
  return new Promise((resolve, reject) => refreshStateOf(config).queue.push({ resolve, reject }));
}

// Refused (401/403) or impossible (no refresh token, coordinator time-out, vanished session):
// the session is over. A network failure, another status or an answer that cannot be read (a
// captive portal's page, a cut-off body) leaves it for the next request.
export function isFatalRefreshError(error: unknown): boolean {
  if (error instanceof UnreadableAnswerError) return false;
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
