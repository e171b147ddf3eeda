// Each organisation's session in the page storage that every window of the application shares,
// under "qiro-desk.session:<organisation>"; the bare key holds the session used while no
// organisation was active. Storage that cannot be used reads as empty and drops writes.
import { normalizeSession, SESSION_KEY, type StoredSession } from '../../app/session/session-store';

export type SlotStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

export const organizationSessionKey = (organizationId: string) => `${SESSION_KEY}:${organizationId}`;

export function pageStorage(): SlotStorage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}

function readKey(storage: SlotStorage, key: string): StoredSession | null {
  try {
    const text = storage.getItem(key);
    return text === null ? null : normalizeSession(JSON.parse(text));
  } catch {
    return null;
  }
}

export function readOrganizationSession(
  organizationId: string,
  activeOrganizationId: string | null,
  storage: SlotStorage | null = pageStorage(),
): StoredSession | null {
  if (!storage) return null;
  const own = readKey(storage, organizationSessionKey(organizationId));
  if (own || organizationId !== activeOrganizationId) return own;
  return readKey(storage, SESSION_KEY);
}

export function writeOrganizationSession(
  organizationId: string,
  _activeOrganizationId: string | null,
  session: StoredSession,
  storage: SlotStorage | null = pageStorage(),
): void {
  try {
    storage?.setItem(organizationSessionKey(organizationId), JSON.stringify(session));
  } catch {
    // A full or disabled storage keeps nothing; the next read finds no session.
  }
}

export function clearOrganizationSession(
  organizationId: string,
  activeOrganizationId: string | null,
  storage: SlotStorage | null = pageStorage(),
): void {
  try {
    storage?.removeItem(organizationSessionKey(organizationId));
    if (organizationId === activeOrganizationId) storage?.removeItem(SESSION_KEY);
  } catch {
    // Nothing to clear in storage that cannot be used.
  }
}
