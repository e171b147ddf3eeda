// Sign-in sessions with real expiry: opaque access tokens that expire, refresh tokens that are
// rotated on every use (presenting a spent one ends the whole session, as a stolen token would).
// The refresh token just replaced is taken for a short grace and answered with the same
// successor: its answer may have been lost on the way (a page reloaded, a connection dropped).
import { randomBytes, randomUUID, scryptSync, timingSafeEqual } from 'node:crypto';
import type { DemoUser } from './demo.ts';
import { ProblemReply } from './replies.ts';
import { SignInCodes } from './sign-in-codes.ts';

// What the service learned of the device a session was opened on.
export interface SessionDevice {
  deviceName: string | null;
  deviceType: string | null;
  browser: string | null;
  os: string | null;
  ipAddress: string | null;
}

export const UNKNOWN_DEVICE: SessionDevice = { deviceName: null, deviceType: null, browser: null, os: null, ipAddress: null };

export interface Session {
  id: string;
  userId: string;
  device: SessionDevice;
  createdAt: number;
  lastActiveAt: number;
  accessToken: string;
  accessExpiresAt: number;
  refreshToken: string;
  spentRefreshTokens: Set<string>;
  // The last rotation: the token it replaced, when, and what it answered.
  lastRotation?: { replaced: string; at: number; tokens: IssuedTokens };
  revoked: boolean;
}

export const REPLACED_REFRESH_TOKEN_GRACE_MS = 60_000;

export interface IssuedTokens {
  accessToken: string;
  refreshToken: string;
  expiresIn: number;
}

interface StoredUser extends Omit<DemoUser, 'password'> {
  // A deactivated person cannot sign in, and their sessions end.
  isActive: boolean;
  salt: Buffer;
  passwordHash: Buffer;
}

function token(prefix: string): string {
  return `${prefix}_${randomBytes(32).toString('base64url')}`;
}

// Shaped like a signed token, so clients can read the claims they rely on (`session_id`); the
// random last part is what makes it unguessable, and the service never trusts the claims.
function accessToken(userId: string, sessionId: string): string {
  const part = (value: object) => Buffer.from(JSON.stringify(value)).toString('base64url');
  return `${part({ alg: 'none', typ: 'JWT' })}.${part({ sub: userId, session_id: sessionId })}.${randomBytes(32).toString('base64url')}`;
}

function hash(password: string, salt: Buffer): Buffer {
  return scryptSync(password, salt, 32);
}

type PublicUser = Omit<StoredUser, 'salt' | 'passwordHash'>;
export type UserChanges = Partial<Pick<PublicUser, 'fullName' | 'avatarUrl' | 'phone' | 'unit' | 'theme' | 'email' | 'role'>>;
export type NewUser = Omit<DemoUser, 'id'>;

export class SessionBook {
  accessTokenTtlSeconds: number;
  // One-time codes and the sign-in provider's grants.
  readonly codes: SignInCodes;
  readonly #users = new Map<string, StoredUser>();
  readonly #sessions = new Map<string, Session>();
  // Every token ever handed out, spent ones too.
  readonly #issued = new Set<string>();
  readonly #now: () => number;
  // Told whenever sessions end or tokens expire by the service's own act, so that what those
  // sessions opened (sockets) ends with them.
  readonly #watchers = new Set<() => void>();

  constructor(users: DemoUser[], accessTokenTtlSeconds: number, now: () => number = () => Date.now()) {
    this.accessTokenTtlSeconds = accessTokenTtlSeconds;
    this.#now = now;
    this.codes = new SignInCodes(now);
    for (const { password, ...user } of users) {
      const salt = randomBytes(16);
      this.#users.set(user.id, { ...user, isActive: true, salt, passwordHash: hash(password, salt) });
    }
  }

  userByEmail(email: string): PublicUser | undefined {
    const wanted = email.trim().toLowerCase();
    for (const user of this.#users.values()) if (user.email.toLowerCase() === wanted) return this.user(user.id);
    return undefined;
  }

  // Undefined when the e-mail address is taken already.
  addUser({ password, ...user }: NewUser): PublicUser | undefined {
    if (this.userByEmail(user.email)) return undefined;
    const salt = randomBytes(16);
    const id = randomUUID();
    this.#users.set(id, { ...user, id, isActive: true, salt, passwordHash: hash(password, salt) });
    return this.user(id);
  }

  removeUser(userId: string): boolean {
    this.#endSessionsOf(userId);
    return this.#users.delete(userId);
  }

  setActive(userId: string, active: boolean): void {
    const user = this.#users.get(userId);
    if (!user) return;
    user.isActive = active;
    if (!active) this.#endSessionsOf(userId);
  }

  // Every session of the person ends, and the next sign-in demands a new password.
  setTemporaryPassword(userId: string, password: string): boolean {
    const user = this.#users.get(userId);
    if (!user) return false;
    user.salt = randomBytes(16);
    user.passwordHash = hash(password, user.salt);
    user.mustChangePassword = true;
    this.#endSessionsOf(userId);
    return true;
  }

  // The person's sessions that still work.
  sessionsOf(userId: string): Session[] {
    return [...this.#sessions.values()].filter((session) => session.userId === userId && !session.revoked);
  }

  #endSessionsOf(userId: string): void {
    for (const session of this.sessionsOf(userId)) session.revoked = true;
    this.#changed();
  }

  // Answers the undo.
  watch(watcher: () => void): () => void {
    this.#watchers.add(watcher);
    return () => this.#watchers.delete(watcher);
  }

  #changed(): void {
    for (const watcher of [...this.#watchers]) watcher();
  }

  // What a connection opened with this access token may still do: its session may have ended,
  // and the token expires when it was issued to (the session's later tokens do not extend it).
  tokenState(session: Session, accessToken: string, expiresAt: number): 'live' | 'expired' | 'ended' {
    if (session.revoked || this.#users.get(session.userId)?.isActive === false) return 'ended';
    const until = session.accessToken === accessToken ? session.accessExpiresAt : expiresAt;
    return this.#now() >= until ? 'expired' : 'live';
  }

  user(id: string): PublicUser | undefined {
    const stored = this.#users.get(id);
    if (!stored) return undefined;
    const { salt: _salt, passwordHash: _hash, ...user } = stored;
    return user;
  }

  users(): PublicUser[] {
    return [...this.#users.keys()].map((id) => this.user(id)).filter((user): user is PublicUser => user !== undefined);
  }

  // The user name is an e-mail address (any case) or a mobile number.
  checkPassword(userName: string, password: string): string | null {
    const name = userName.trim().toLowerCase();
    for (const user of this.#users.values()) {
      if (user.email.toLowerCase() !== name && user.phone !== name) continue;
      if (!user.isActive) return null;
      const given = hash(password, user.salt);
      return timingSafeEqual(given, user.passwordHash) ? user.id : null;
    }
    return null;
  }

  userIdByPhone(phone: string): string | null {
    for (const user of this.#users.values()) if (user.isActive && user.phone !== null && user.phone === phone.trim()) return user.id;
    return null;
  }

  // The first person whose e-mail address lies in the organisation's domain.
  firstUserIdOf(domain: string): string | null {
    for (const user of this.#users.values()) if (user.email.toLowerCase().endsWith(`@${domain}`)) return user.id;
    return null;
  }

  // False when the current password is wrong. A changed password ends the demanded change.
  changePassword(userId: string, currentPassword: string, newPassword: string): boolean {
    const user = this.#users.get(userId);
    if (!user || !timingSafeEqual(hash(currentPassword, user.salt), user.passwordHash)) return false;
    user.salt = randomBytes(16);
    user.passwordHash = hash(newPassword, user.salt);
    user.mustChangePassword = false;
    return true;
  }

  updateUser(userId: string, changes: UserChanges): PublicUser | undefined {
    const user = this.#users.get(userId);
    if (!user) return undefined;
    for (const [key, value] of Object.entries(changes)) {
      if (value !== undefined) Object.assign(user, { [key]: value });
    }
    return this.user(userId);
  }

  #issue(session: Session): IssuedTokens {
    session.accessToken = accessToken(session.userId, session.id);
    session.refreshToken = token('qrt');
    session.accessExpiresAt = this.#now() + this.accessTokenTtlSeconds * 1000;
    this.#issued.add(session.accessToken).add(session.refreshToken);
    return { accessToken: session.accessToken, refreshToken: session.refreshToken, expiresIn: this.accessTokenTtlSeconds };
  }

  open(userId: string, device: SessionDevice = UNKNOWN_DEVICE): IssuedTokens {
    const session: Session = {
      id: randomUUID(),
      userId,
      device,
      createdAt: this.#now(),
      lastActiveAt: this.#now(),
      accessToken: '',
      accessExpiresAt: 0,
      refreshToken: '',
      spentRefreshTokens: new Set(),
      revoked: false,
    };
    this.#sessions.set(session.id, session);
    return this.#issue(session);
  }

  #byAccessToken(accessToken: string): Session | undefined {
    for (const session of this.#sessions.values()) if (session.accessToken === accessToken) return session;
    return undefined;
  }

  // The new tokens and the person they belong to.
  refresh(refreshToken: string): IssuedTokens & { userId: string } {
    for (const session of this.#sessions.values()) {
      const last = session.lastRotation;
      if (last?.replaced === refreshToken && !session.revoked && session.refreshToken === last.tokens.refreshToken) {
        const elapsed = this.#now() - last.at;
        if (elapsed < REPLACED_REFRESH_TOKEN_GRACE_MS) {
          const expiresIn = Math.max(0, Math.floor((session.accessExpiresAt - this.#now()) / 1000));
          return { ...last.tokens, expiresIn, userId: session.userId };
        }
      }
      if (session.spentRefreshTokens.has(refreshToken)) {
        // Ended like a sign-out, so what the session opened closes at once.
        this.revoke(session);
        throw new ProblemReply('SESSION_REVOKED', { detail: 'This refresh token was already used.' });
      }
      if (session.refreshToken !== refreshToken) continue;
      if (session.revoked) throw new ProblemReply('SESSION_REVOKED');
      session.spentRefreshTokens.add(refreshToken);
      const tokens = this.#issue(session);
      session.lastRotation = { replaced: refreshToken, at: this.#now(), tokens };
      return { ...tokens, userId: session.userId };
    }
    throw new ProblemReply('UNAUTHENTICATED', { detail: 'Unknown refresh token.' });
  }

  // The session a bearer token opens, or the problem that refuses it.
  authenticate(authorization: string | undefined, { allowExpired = false } = {}): Session {
    const match = /^Bearer (\S+)$/.exec(authorization ?? '');
    const session = match?.[1] ? this.#byAccessToken(match[1]) : undefined;
    if (!session) throw new ProblemReply('UNAUTHENTICATED');
    if (session.revoked) throw new ProblemReply('SESSION_REVOKED');
    if (!allowExpired && this.#now() >= session.accessExpiresAt) throw new ProblemReply('TOKEN_EXPIRED');
    session.lastActiveAt = this.#now();
    return session;
  }

  // For tests that look for tokens where none may appear (a page's console, a log).
  issuedTokens(): string[] {
    return [...this.#issued];
  }

  revoke(session: Session): void {
    session.revoked = true;
    this.#changed();
  }

  // For tests: the access token stops working at once; its refresh token still renews it.
  expireAccessToken(accessToken: string): boolean {
    const session = this.#byAccessToken(accessToken);
    if (session) session.accessExpiresAt = this.#now();
    this.#changed();
    return session !== undefined;
  }

  revokeByAccessToken(accessToken: string): boolean {
    const session = this.#byAccessToken(accessToken);
    if (session) this.revoke(session);
    return session !== undefined;
  }
}
