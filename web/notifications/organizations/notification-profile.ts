// The desktop host's record of one organisation, as its profile commands take and answer it.
import { isTrustedServiceOrigin } from '../../app/api/trusted-origin';
import { isValidOrganizationId as isOrganizationIdText } from '../../app/contracts/notifications/text';

export interface NotificationProfile {
  organizationId: string;
  title: string;
  apiOrigin: string;
  chatApiOrigin: string;
  notificationSocketOrigin: string;
  logoUrl: string | null;
  backgroundEnabled: boolean;
  connectionLabel: string;
}

// Counted in UTF-8 bytes, as the host counts them: 300 Persian letters are 600 bytes.
const TEXT_LIMIT_BYTES = 512;
const utf8 = new TextEncoder();

// The host applies the same rule.
export function isValidOrganizationId(value: unknown): value is string {
  return typeof value === 'string' && isOrganizationIdText(value);
}

function isProfileText(value: unknown): value is string {
  return typeof value === 'string' && value.trim() !== '' && utf8.encode(value).length <= TEXT_LIMIT_BYTES;
}

function isLogoUrl(value: unknown): boolean {
  if (value === undefined || value === null) return true;
  if (typeof value !== 'string') return false;
  try {
    const url = new URL(value);
    return url.protocol === 'https:' && url.hostname !== '' && !url.username && !url.password;
  } catch {
    return false;
  }
}

// A copy with exactly the record's keys, or null when the value is not a valid profile.
export function checkNotificationProfile(value: unknown): NotificationProfile | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const record = value as Record<string, unknown>;
  if (
    !isValidOrganizationId(record.organizationId) ||
    !isProfileText(record.title) ||
    !isProfileText(record.connectionLabel) ||
    !isTrustedServiceOrigin(record.apiOrigin, 'https:') ||
    !isTrustedServiceOrigin(record.chatApiOrigin, 'https:') ||
    !isTrustedServiceOrigin(record.notificationSocketOrigin, 'wss:') ||
    !isLogoUrl(record.logoUrl) ||
    typeof record.backgroundEnabled !== 'boolean'
  ) {
    return null;
  }
  return {
    organizationId: record.organizationId,
    title: record.title,
    apiOrigin: record.apiOrigin as string,
    chatApiOrigin: record.chatApiOrigin as string,
    notificationSocketOrigin: record.notificationSocketOrigin as string,
    logoUrl: typeof record.logoUrl === 'string' ? record.logoUrl : null,
    backgroundEnabled: record.backgroundEnabled,
    connectionLabel: record.connectionLabel,
  };
}
