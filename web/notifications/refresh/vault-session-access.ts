// The service window's access to the shell's per-organisation session vault, which is only read
// and emptied: sessions live in the pages' shared storage.
import type { HostBridge } from '../../desktop/host-bridge';
import type { StoredSession } from '../../app/session/session-store';

export interface VaultSessionAccess {
  readSession(organizationId: string): Promise<StoredSession | null>;
  deleteSession(organizationId: string): Promise<void>;
}

type Loose = Record<string, unknown>;

const isRecord = (value: unknown): value is Loose => typeof value === 'object' && value !== null && !Array.isArray(value);
const hasOnlyKeys = (record: Loose, allowed: readonly string[]) => Object.keys(record).every((key) => allowed.includes(key));
const isFilledText = (value: unknown): value is string => typeof value === 'string' && value !== '';

// The vault's envelope, checked strictly: anything else is no session.
export function sessionFromEnvelope(value: unknown): StoredSession | null {
  if (!isRecord(value) || !hasOnlyKeys(value, ['version', 'accessToken', 'refreshToken', 'expiresAt', 'person'])) return null;
  const { version, accessToken, refreshToken, expiresAt, person } = value;
  if (version !== 1 || !isFilledText(accessToken) || !isFilledText(refreshToken)) return null;
  if (typeof expiresAt !== 'number' || !Number.isFinite(expiresAt) || expiresAt <= 0) return null;
  if (!isRecord(person) || !hasOnlyKeys(person, ['id', 'displayName']) || !isFilledText(person.id)) return null;
  const { displayName } = person;
  if (displayName !== undefined && displayName !== null && typeof displayName !== 'string') return null;
  return {
    access_token: accessToken,
    refresh_token: refreshToken,
    expires_at: expiresAt,
    user: { id: person.id, ...(isFilledText(displayName) ? { full_name: displayName } : {}) },
  };
}

export function hostVaultSessionAccess(bridge: HostBridge): VaultSessionAccess {
  return {
    async readSession(organizationId) {
      const reply = await bridge.invoke('read_notification_session', { organizationId });
      return reply === null ? null : sessionFromEnvelope(reply);
    },
    async deleteSession(organizationId) {
      await bridge.invoke('delete_notification_session_for_logout', { organizationId });
    },
  };
}
