// Between the web application's organisation record and the host's profile. Only origins survive
// the trip to the host and back; the chat socket, download and notification addresses of a
// reloaded record are derived from them, and the last-user fields stay behind.
import type { RuntimeConfig } from '../../app/contracts/runtime-config';
import type { ServerProfile } from '../../app/organizations/server-profile';
import type { NotificationProfile } from './notification-profile';

function parse(value: string): URL | null {
  try {
    return new URL(value);
  } catch {
    return null;
  }
}

// An address that does not parse is passed on unchanged.
function originOf(value: string): string {
  const url = parse(value);
  return url ? url.origin : value;
}

function withScheme(value: string, from: string, to: string, otherwise: string): string {
  const url = parse(value);
  if (!url) return value;
  return `${url.protocol === from ? to : otherwise}//${url.host}`;
}

export function toNotificationProfile(profile: ServerProfile): NotificationProfile {
  const config = profile.runtimeConfig;
  const notification = config.notificationApiUrl?.trim() || config.apiBaseUrl;
  const logo = config.appEnvLogoUrl?.trim();
  return {
    organizationId: profile.id,
    title: profile.appEnvTitle,
    apiOrigin: originOf(config.apiBaseUrl),
    chatApiOrigin: originOf(config.chatApiUrl),
    notificationSocketOrigin: withScheme(notification, 'https:', 'wss:', 'ws:'),
    logoUrl: logo ? logo : null,
    backgroundEnabled: profile.backgroundEnabled ?? true,
    connectionLabel: profile.domain,
  };
}

export function fromNotificationProfile(profile: NotificationProfile): ServerProfile {
  const notificationOrigin = withScheme(profile.notificationSocketOrigin, 'wss:', 'https:', 'http:');
  const runtimeConfig: RuntimeConfig = {
    apiBaseUrl: profile.apiOrigin,
    chatApiUrl: profile.chatApiOrigin,
    chatWsUrl: withScheme(profile.chatApiOrigin, 'https:', 'wss:', 'ws:'),
    appEnvTitle: profile.title,
    desktopDownloadUrl: `${profile.apiOrigin.replace(/\/$/, '')}/download`,
    ...(notificationOrigin !== originOf(profile.apiOrigin) ? { notificationApiUrl: notificationOrigin } : {}),
    ...(profile.logoUrl ? { appEnvLogoUrl: profile.logoUrl } : {}),
  };
  return {
    id: profile.organizationId,
    domain: profile.connectionLabel,
    appEnvTitle: profile.title,
    backgroundEnabled: profile.backgroundEnabled,
    runtimeConfig,
  };
}
