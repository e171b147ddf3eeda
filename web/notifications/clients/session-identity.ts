// Whether a reconcile keeps an organisation's client: the addresses it connects to and the
// session it speaks for (person and session id from the access token's claims).
import type { StoredSession } from '../../app/session/session-store';
import type { NotificationProfile } from '../organizations/notification-profile';

function decodeClaims(part: string): unknown {
  const padded = part.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (part.length % 4)) % 4);
  const bytes = Uint8Array.from(atob(padded), (character) => character.charCodeAt(0));
  return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
}

export function sessionIdentity(session: StoredSession | null): string {
  if (!session) return 'signed-out';
  const userId = session.user?.id || 'unknown';
  const part = session.access_token.split('.')[1];
  let claims: unknown;
  try {
    if (!part) throw new Error('no claims');
    claims = decodeClaims(part);
  } catch {
    return `${userId}:unknown-session`;
  }
  const record = typeof claims === 'object' && claims !== null ? (claims as Record<string, unknown>) : {};
  const sub = typeof record.sub === 'string' ? record.sub : userId;
  const sessionId = typeof record.session_id === 'string' ? record.session_id : 'unknown-session';
  return JSON.stringify([sub, sessionId]);
}

export function clientIdentityKey(profile: NotificationProfile, session: StoredSession | null): string {
  const addresses = JSON.stringify([profile.apiOrigin, profile.chatApiOrigin, profile.notificationSocketOrigin, profile.backgroundEnabled]);
  return JSON.stringify([addresses, sessionIdentity(session)]);
}
