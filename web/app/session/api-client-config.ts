// The application's configuration of the API client for one runtime configuration. In the
// desktop host the configuration is bound to the organisation active at this moment, so a late
// failure of a request of a previous organisation never signs out the current one.
import { configureApiClient } from '../api/configure';
import type { RefreshCoordinationRequest } from '../api/auth-config';
import { activeServerId } from '../organizations/organization-store';
import { desktopRefreshCoordinator } from '../../notifications/refresh/desktop-refresh-coordinator';
import { isDesktopHost } from '../runtime/environment';
import { currentRuntimeConfig, notificationApiBase, type RuntimeConfig } from '../runtime/runtime-config';
import {
  isSessionExpiring,
  readStoredSession,
  saveSessionTokens,
  SESSION_EXPIRY_MARGIN_SECONDS,
} from './session-store';

export const SESSION_EXPIRED_EVENT = 'auth:sessionExpired';
export const PASSWORD_CHANGE_REQUIRED_EVENT = 'auth:passwordChangeRequired';

export function configureApiClientFor(runtimeConfig: RuntimeConfig = currentRuntimeConfig()): void {
  const desktop = isDesktopHost();
  const boundOrganizationId = desktop ? activeServerId() : null;
  const stillBound = () => !desktop || activeServerId() === boundOrganizationId;
  const announce = (type: string) => {
    if (stillBound()) window.dispatchEvent(new Event(type));
  };
  const coordinateRefresh =
    desktop && boundOrganizationId !== null
      ? (request: RefreshCoordinationRequest) =>
          desktopRefreshCoordinator().run({
            organizationId: boundOrganizationId,
            observedRefreshToken: request.observedRefreshToken,
            readLatest: () => {
              const latest = request.readLatest();
              return latest ? { refreshToken: latest.refreshToken, value: latest.accessToken } : null;
            },
            rotate: (lease) => request.rotate(() => lease.isHeld()),
          })
      : undefined;
  configureApiClient({
    baseURL: runtimeConfig.apiBaseUrl,
    chatBaseURL: runtimeConfig.chatApiUrl,
    notificationBaseURL: notificationApiBase(runtimeConfig),
    readSession: () => readStoredSession(boundOrganizationId),
    saveTokens: ({ access_token, refresh_token, expires_in }) =>
      saveSessionTokens({ access_token, refresh_token, expires_in }, boundOrganizationId),
    isSessionExpiring: (session) => isSessionExpiring(session, SESSION_EXPIRY_MARGIN_SECONDS),
    onSessionExpired: () => announce(SESSION_EXPIRED_EVENT),
    onPasswordChangeRequired: () => announce(PASSWORD_CHANGE_REQUIRED_EVENT),
    ...(coordinateRefresh ? { coordinateRefresh } : {}),
  });
}
