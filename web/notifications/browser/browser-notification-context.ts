// Whose notifications a browser tab runs: the signed-in person, their session and the active
// organisation, with the addresses of its notification service.
import type { RuntimeConfig } from '../../app/contracts/runtime-config';
import { notificationScopeOf } from '../../app/notifications/notification-queries';
import { parseJson } from './tab-lease';

export interface BrowserNotificationContext {
  personId: string;
  sessionId: string;
  organizationId: string;
  organizationName: string;
  apiOrigin: string;
}

function decodeBase64Url(text: string): string | null {
  try {
    const base64 = text.replace(/-/g, '+').replace(/_/g, '/');
    const padded = base64 + '='.repeat((4 - (base64.length % 4)) % 4);
    const bytes = Uint8Array.from(atob(padded), (character) => character.charCodeAt(0));
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

// The `session_id` claim of an access token; the token is not verified here, only read.
export function sessionIdOfAccessToken(accessToken: string | null | undefined): string | null {
  const payload = accessToken?.split('.')[1];
  if (payload === undefined) return null;
  const claims = parseJson(decodeBase64Url(payload));
  if (typeof claims !== 'object' || claims === null) return null;
  const sessionId = (claims as Record<string, unknown>).session_id;
  return typeof sessionId === 'string' && sessionId !== '' ? sessionId : null;
}

export interface ContextSources {
  personId: string | null;
  // Null while the profile is loading.
  mustChangePassword: boolean | null;
  accessToken: string | null;
  runtimeConfig: Pick<RuntimeConfig, 'apiBaseUrl' | 'notificationApiUrl' | 'appEnvTitle'>;
  activeOrganizationId: string | null;
}

export function deriveBrowserNotificationContext(sources: ContextSources): BrowserNotificationContext | null {
  const { personId, mustChangePassword, runtimeConfig } = sources;
  if (personId === null || mustChangePassword !== false) return null;
  const sessionId = sessionIdOfAccessToken(sources.accessToken);
  if (sessionId === null) return null;
  const notificationApiUrl = runtimeConfig.notificationApiUrl?.trim() ?? '';
  return {
    personId,
    sessionId,
    organizationId: notificationScopeOf(personId, sources.activeOrganizationId, runtimeConfig.apiBaseUrl).organizationId,
    organizationName: runtimeConfig.appEnvTitle,
    apiOrigin: notificationApiUrl !== '' ? notificationApiUrl : runtimeConfig.apiBaseUrl,
  };
}

export function sameContext(a: BrowserNotificationContext | null, b: BrowserNotificationContext | null): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}
