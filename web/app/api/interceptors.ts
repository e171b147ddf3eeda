// What every request of the three API clients goes through: the bearer token on the way out,
// and for the core client one refresh and one replay after a 401.
import {
  AxiosHeaders,
  isAxiosError,
  type AxiosInstance,
  type AxiosRequestConfig,
  type InternalAxiosRequestConfig,
} from 'axios';
import { apiErrorCode } from './api-errors';
import { activeAuthConfig, activeAuthConfigOrNull, type AuthConfig } from './auth-config';
import { accessTokenFor, isFatalRefreshError, refreshAccessToken, refreshStateOf, waitForRefresh } from './refresh';

// A 401 from these is the caller's answer (a wrong password, a spent refresh token), never a
// reason to refresh.
export const AUTH_RETRY_EXCLUDED_PATHS: readonly string[] = [
  '/v1/auth/login',
  '/v1/auth/refresh',
  '/v1/auth/otp/send',
  '/v1/auth/otp/verify',
  '/v1/auth/google/callback',
];

export interface QiroRequestFields {
  _qiroAuthConfig?: AuthConfig;
  _retry?: boolean;
  // Set when this client attached the bearer token (a caller's own Authorization is not ours).
  _qiroBearer?: boolean;
}

export type QiroRequestConfig = InternalAxiosRequestConfig & QiroRequestFields;

export async function authorizeRequest(request: QiroRequestConfig): Promise<QiroRequestConfig> {
  const headers = AxiosHeaders.from(request.headers);
  request.headers = headers;
  // The browser writes the multipart boundary only when no Content-Type is set.
  if (typeof FormData !== 'undefined' && request.data instanceof FormData) headers.delete('Content-Type');
  const config = request._qiroAuthConfig ?? activeAuthConfig();
  request._qiroAuthConfig = config;
  if (headers.has('Authorization')) return request;
  const token = await accessTokenFor(config);
  if (token) {
    headers.set('Authorization', `Bearer ${token}`);
    request._qiroBearer = true;
  }
  return request;
}

const PLACEHOLDER_ORIGIN = 'http://qiro.invalid';

function requestPath(request: AxiosRequestConfig): string {
  const address = request.url ?? '';
  try {
    return new URL(address, new URL(request.baseURL || PLACEHOLDER_ORIGIN, PLACEHOLDER_ORIGIN)).pathname;
  } catch {
    return address;
  }
}

function withBearer(request: QiroRequestConfig, token: string): QiroRequestConfig {
  const headers = AxiosHeaders.from(request.headers);
  headers.set('Authorization', `Bearer ${token}`);
  request.headers = headers;
  request._qiroBearer = true;
  return request;
}

export function installCoreResponseHandling(core: AxiosInstance): void {
  core.interceptors.response.use(undefined, async (error: unknown) => {
    if (!isAxiosError(error) || !error.config) throw error;
    const request = error.config as QiroRequestConfig;
    const status = error.response?.status;
    // A request that carries another organisation's token is that caller's business: this
    // client's session is neither refreshed for it nor sent to its address.
    const ownAuthorization = request._qiroBearer === true || !AxiosHeaders.from(request.headers).has('Authorization');
    if (status === 401 && !request._retry && ownAuthorization && !AUTH_RETRY_EXCLUDED_PATHS.includes(requestPath(request))) {
      const config = request._qiroAuthConfig ?? activeAuthConfig();
      request._retry = true;
      if (refreshStateOf(config).refreshing) return core.request(withBearer(request, await waitForRefresh(config)));
      let token: string;
      try {
        token = await refreshAccessToken(config);
      } catch (refreshError) {
        if (isFatalRefreshError(refreshError)) config.onSessionExpired();
        throw refreshError;
      }
      return core.request(withBearer(request, token));
    }
    if (status === 403 && apiErrorCode(error) === 'PASSWORD_CHANGE_REQUIRED') {
      activeAuthConfigOrNull()?.onPasswordChangeRequired();
    }
    throw error;
  });
}
