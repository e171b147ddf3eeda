// Which event store an organisation's engine writes to: the person and the session that the
// access token speaks for, or a fresh identity when the token does not say.
import type { StoredSession } from '../../app/session/session-store';

export interface NotificationIdentity {
  personId: string;
  sessionId: string;
}

function claimsOf(part: string): Record<string, unknown> | null {
  try {
    const base64 = part.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (part.length % 4)) % 4);
    const bytes = Uint8Array.from(atob(base64), (character) => character.charCodeAt(0));
    const value: unknown = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

const nonEmpty = (value: unknown): value is string => typeof value === 'string' && value !== '';

export function notificationIdentityOf(session: StoredSession | null, randomId: () => string = () => crypto.randomUUID()): NotificationIdentity {
  if (!session) return { personId: 'signed-out', sessionId: randomId() };
  const part = session.access_token.split('.')[1];
  const claims = part ? claimsOf(part) : null;
  if (claims && nonEmpty(claims.sub) && nonEmpty(claims.session_id)) return { personId: claims.sub, sessionId: claims.session_id };
  return { personId: session.user?.id || 'unknown', sessionId: randomId() };
}

export const identityKeyOf = (identity: NotificationIdentity) => JSON.stringify([identity.personId, identity.sessionId]);
