// The signed-in person's session in localStorage, the same in a browser and in the desktop host,
// where every window shares that storage. Every read normalises the stored value; storage that
// cannot be used behaves as empty.
import { readStorage, removeStorage, writeStorage } from '../runtime/safe-storage';
import { loggableError } from '../api/loggable-error';

export const SESSION_KEY = 'qiro-desk.session';
const LEGACY_SESSION_KEYS = ['sb-kxdesk-auth-token', 'sb-kxdesk-demo-auth-token'] as const;
export const SESSION_EXPIRY_MARGIN_SECONDS = 90;

export interface SessionUser {
  id: string;
  email?: string;
  full_name?: string;
  avatar_url?: string;
}

export interface StoredSession {
  access_token: string;
  refresh_token: string;
  // Unix seconds; 0 when no expiry is recorded.
  expires_at: number;
  user: SessionUser | null;
}

export interface SessionTokens {
  access_token: string;
  refresh_token: string;
  expires_in?: number;
  user?: SessionUser | null;
}

type Loose = Record<string, unknown>;
type SessionListener = (session: StoredSession | null) => void;

function isObject(value: unknown): value is Loose {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function nowSeconds(): number {
  return Math.floor(Date.now() / 1000);
}

function normalizeExpiry(value: unknown): number {
  if (typeof value === 'number' && Number.isFinite(value)) return value;
  if (typeof value === 'string' && value.trim() !== '') {
    const number = Number(value);
    if (Number.isFinite(number)) return number;
  }
  return 0;
}

function normalizeUser(value: unknown): SessionUser | null {
  if (!isObject(value) || typeof value.id !== 'string' || value.id === '') return null;
  const user: SessionUser = { id: value.id };
  if (typeof value.email === 'string') user.email = value.email;
  if (typeof value.full_name === 'string') user.full_name = value.full_name;
  if (typeof value.avatar_url === 'string') user.avatar_url = value.avatar_url;
  return user;
}

export function normalizeSession(value: unknown): StoredSession | null {
  if (!isObject(value)) return null;
  const session: StoredSession = {
    access_token: typeof value.access_token === 'string' ? value.access_token : '',
    refresh_token: typeof value.refresh_token === 'string' ? value.refresh_token : '',
    expires_at: normalizeExpiry(value.expires_at),
    user: normalizeUser(value.user),
  };
  return session.access_token || session.user ? session : null;
}

function parseJson(text: string | null): unknown {
  if (text === null) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

// A stored session's text as a session, or null when it does not read as one.
export function sessionFromText(text: string | null): StoredSession | null {
  return normalizeSession(parseJson(text));
}

let organizationResolver: (() => string | null) | null = null;

// Installed once at load: the desktop host's active organisation names the current session.
export function setSessionOrganizationResolver(resolver: (() => string | null) | null): void {
  organizationResolver = resolver;
}

export function sessionStorageKey(organizationId?: string | null): string {
  const id = organizationId ?? organizationResolver?.() ?? null;
  return id ? `${SESSION_KEY}:${id}` : SESSION_KEY;
}

function tokenExpiry(accessToken: string): number {
  const payload = accessToken.split('.')[1];
  if (!payload) return 0;
  try {
    const json = atob(payload.replace(/-/g, '+').replace(/_/g, '/'));
    const claims = parseJson(json);
    return isObject(claims) ? normalizeExpiry(claims.exp) : 0;
  } catch {
    return 0;
  }
}

// An earlier client's value: the session itself or an object holding it under currentSession.
function legacySession(value: unknown): StoredSession | null {
  if (!isObject(value)) return null;
  const inner = isObject(value.currentSession) ? value.currentSession : value;
  const session = normalizeSession(inner);
  if (!session || session.expires_at !== 0) return session;
  const expiresIn = normalizeExpiry(inner.expires_in);
  const candidates = [
    normalizeExpiry(value.expiresAt),
    expiresIn !== 0 ? nowSeconds() + expiresIn : 0,
    tokenExpiry(session.access_token),
  ];
  session.expires_at = candidates.find((candidate) => candidate !== 0) ?? 0;
  return session;
}

function migrateLegacySession(key: string): StoredSession | null {
  for (const legacyKey of LEGACY_SESSION_KEYS) {
    const stored = readStorage(legacyKey);
    if (stored === null) continue;
    const session = legacySession(parseJson(stored));
    if (!session) continue;
    writeStorage(key, JSON.stringify(session));
    for (const old of LEGACY_SESSION_KEYS) removeStorage(old);
    return session;
  }
  return null;
}

// An unusable stored value is left in place.
export function readStoredSession(organizationId?: string | null): StoredSession | null {
  const key = sessionStorageKey(organizationId);
  return sessionFromText(readStorage(key)) ?? migrateLegacySession(key);
}

const listeners = new Set<SessionListener>();
let listeningToStorage = false;

function notify(session: StoredSession | null): void {
  for (const listener of [...listeners]) {
    try {
      listener(session);
    } catch (error) {
      console.error('Session listener failed:', loggableError(error));
    }
  }
}

export function saveSessionTokens(tokens: SessionTokens, organizationId?: string | null): StoredSession {
  const key = sessionStorageKey(organizationId);
  const previous = readStoredSession(organizationId);
  const session: StoredSession = {
    access_token: tokens.access_token,
    refresh_token: tokens.refresh_token,
    expires_at: tokens.expires_in ? nowSeconds() + tokens.expires_in : (previous?.expires_at ?? 0),
    user: 'user' in tokens ? (tokens.user ?? null) : (previous?.user ?? null),
  };
  writeStorage(key, JSON.stringify(session));
  notify(session);
  return session;
}

export function clearStoredSession(organizationId?: string | null): void {
  removeStorage(sessionStorageKey(organizationId));
  for (const legacyKey of LEGACY_SESSION_KEYS) removeStorage(legacyKey);
  notify(null);
}

export function readAccessToken(organizationId?: string | null): string | null {
  return readStoredSession(organizationId)?.access_token || null;
}

export function isSessionExpiring(
  session: StoredSession | null,
  marginSeconds: number = SESSION_EXPIRY_MARGIN_SECONDS,
): boolean {
  if (!session || session.expires_at === 0) return false;
  return nowSeconds() >= session.expires_at - marginSeconds;
}

// Another window's write arrives as a storage event; the value is read again rather than taken
// from the event. A window is never told of its own writes, so those notify directly.
function onStorage(event: StorageEvent): void {
  if (event.key !== null && event.key !== sessionStorageKey()) return;
  notify(readStoredSession());
}

// After the current session key changed (an organisation switch), listeners learn the session
// that is current now.
export function announceCurrentSession(): void {
  notify(readStoredSession());
}

export function subscribeSession(listener: SessionListener): () => void {
  if (!listeningToStorage && typeof window !== 'undefined') {
    window.addEventListener('storage', onStorage);
    listeningToStorage = true;
  }
  listeners.add(listener);
  return () => listeners.delete(listener);
}

// Desktop start: the session left under the bare key joins the organisation's, the later expiry
// winning (a tie goes to the bare key). The bare key is removed in every case.
export function adoptBareSession(organizationId: string): StoredSession | null {
  try {
    const bare = sessionFromText(window.localStorage.getItem(SESSION_KEY));
    const ownKey = `${SESSION_KEY}:${organizationId}`;
    const own = sessionFromText(window.localStorage.getItem(ownKey));
    const kept = bare && (!own || bare.expires_at >= own.expires_at) ? bare : own;
    if (kept) window.localStorage.setItem(ownKey, JSON.stringify(kept));
    window.localStorage.removeItem(SESSION_KEY);
    return kept;
  } catch {
    return null;
  }
}
