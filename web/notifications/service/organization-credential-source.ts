// The service window's access to the organisations: profiles through the shell, sessions in the
// storage every window shares.
import { isTrustedServiceOrigin } from '../../app/api/trusted-origin';
import type { StoredSession } from '../../app/session/session-store';
import type { HostBridge } from '../../desktop/host-bridge';
import type { ProfileBinding } from '../clients/notification-connection-manager';
import { isValidOrganizationId, type NotificationProfile } from '../organizations/notification-profile';
import {
  clearOrganizationSession,
  pageStorage,
  readOrganizationSession,
  writeOrganizationSession,
  type SlotStorage,
} from '../refresh/organization-session-slots';

export const INVALID_ORGANIZATION_MESSAGE = 'invalid organization id';
export const INVALID_PROFILE_RESPONSE_MESSAGE = 'invalid profile response';

const PROFILE_KEYS = [
  'organizationId',
  'title',
  'apiOrigin',
  'chatApiOrigin',
  'notificationSocketOrigin',
  'logoUrl',
  'backgroundEnabled',
  'connectionLabel',
] as const;
const REQUIRED_KEYS = PROFILE_KEYS.filter((key) => key !== 'logoUrl');

function httpsLogo(value: unknown): string | null | undefined {
  if (value === undefined || value === null) return null;
  if (typeof value !== 'string') return undefined;
  const trimmed = value.trim();
  try {
    return new URL(trimmed).protocol === 'https:' ? trimmed : undefined;
  } catch {
    return undefined;
  }
}

const nonBlank = (value: unknown): value is string => typeof value === 'string' && value.trim() !== '';

// The profile as this window keeps it, or null when the shell's record breaks a rule.
export function serviceWindowProfile(value: unknown): NotificationProfile | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const record = value as Record<string, unknown>;
  const keys = Object.keys(record);
  if (keys.some((key) => !(PROFILE_KEYS as readonly string[]).includes(key))) return null;
  if (REQUIRED_KEYS.some((key) => !Object.hasOwn(record, key))) return null;
  const logoUrl = httpsLogo(record.logoUrl);
  if (
    !isValidOrganizationId(record.organizationId) ||
    !nonBlank(record.title) ||
    !nonBlank(record.connectionLabel) ||
    !isTrustedServiceOrigin(record.apiOrigin, 'https:') ||
    !isTrustedServiceOrigin(record.chatApiOrigin, 'https:') ||
    !isTrustedServiceOrigin(record.notificationSocketOrigin, 'wss:') ||
    logoUrl === undefined ||
    typeof record.backgroundEnabled !== 'boolean'
  ) {
    return null;
  }
  return {
    organizationId: record.organizationId,
    title: record.title.trim(),
    apiOrigin: record.apiOrigin as string,
    chatApiOrigin: record.chatApiOrigin as string,
    notificationSocketOrigin: record.notificationSocketOrigin as string,
    logoUrl,
    backgroundEnabled: record.backgroundEnabled,
    connectionLabel: record.connectionLabel.trim(),
  };
}

export class OrganizationCredentialSource {
  readonly #host: HostBridge;
  readonly #storage: SlotStorage | null;

  constructor(host: HostBridge, storage: SlotStorage | null = pageStorage()) {
    this.#host = host;
    this.#storage = storage;
  }

  async activeOrganization(): Promise<string | null> {
    const active = await this.#host.invoke('read_active_notification_organization');
    return typeof active === 'string' ? active : null;
  }

  async readSession(organizationId: string): Promise<StoredSession | null> {
    checkOrganization(organizationId);
    return readOrganizationSession(organizationId, await this.activeOrganization(), this.#storage);
  }

  async writeSession(organizationId: string, session: StoredSession): Promise<void> {
    checkOrganization(organizationId);
    writeOrganizationSession(organizationId, await this.activeOrganization(), session, this.#storage);
  }

  async clearSession(organizationId: string): Promise<void> {
    checkOrganization(organizationId);
    clearOrganizationSession(organizationId, await this.activeOrganization(), this.#storage);
  }

  async loadProfilesWithSessions(): Promise<ProfileBinding[]> {
    const reply = await this.#host.invoke('list_notification_profiles');
    if (!Array.isArray(reply)) throw new Error(INVALID_PROFILE_RESPONSE_MESSAGE);
    const profiles = reply.map(serviceWindowProfile);
    if (profiles.some((profile) => profile === null)) throw new Error(INVALID_PROFILE_RESPONSE_MESSAGE);
    const active = await this.activeOrganization();
    return (profiles as NotificationProfile[]).map((profile) => ({
      profile,
      session: readOrganizationSession(profile.organizationId, active, this.#storage),
    }));
  }
}

function checkOrganization(organizationId: string): void {
  if (!isValidOrganizationId(organizationId)) throw new Error(INVALID_ORGANIZATION_MESSAGE);
}
