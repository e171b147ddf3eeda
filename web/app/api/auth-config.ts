// The session functions that the application hands to the API client, and the one configuration
// that new requests use. A request keeps the configuration it started with, so a request begun
// for one organisation is never finished with another organisation's session.

// Fields of the stored session as the API client sees it; the store itself is the application's.
export interface ApiSession {
  access_token: string;
  refresh_token: string;
}

// What saveTokens receives: expires_in is seconds from now, as the service sent it.
export interface SavedTokens<User = unknown> {
  access_token: string;
  refresh_token: string;
  expires_in: number;
  user?: User;
}

export interface SessionSnapshot {
  accessToken: string;
  refreshToken: string;
  expiring: boolean;
}

export interface LatestTokens {
  accessToken: string;
  refreshToken: string;
}

export interface RefreshCoordinationRequest {
  observedRefreshToken: string;
  readLatest(): LatestTokens | null;
  // mayProceed false before the request goes out: nothing is sent (another window may rotate).
  // An answer that came is stored whatever mayProceed says by then: the token sent is spent.
  rotate(mayProceed?: () => boolean): Promise<string>;
}

export interface ConfigureApiClientOptions<Session extends ApiSession = ApiSession> {
  baseURL: string;
  chatBaseURL: string;
  notificationBaseURL: string;
  readSession(): Session | null;
  saveTokens(tokens: SavedTokens): void;
  isSessionExpiring(session: Session): boolean;
  onSessionExpired(): void;
  onPasswordChangeRequired(): void;
  // Serialises token rotation with other windows; absent means rotate directly.
  coordinateRefresh?: (request: RefreshCoordinationRequest) => Promise<string>;
}

export const UNCONFIGURED_MESSAGE =
  "@qiro-desk/api-client was used before configureApiClient() was called. Import '@/lib/api-client' (apps/web) " +
  'or call configureApiClient({ baseURL, chatBaseURL, notificationBaseURL, readSession, saveTokens, ' +
  'isSessionExpiring, onSessionExpired, onPasswordChangeRequired }) once at boot.';

// A class, not a plain object: the HTTP client deep-copies plain objects that ride on a request's
// configuration, and the refresh state is keyed by this object's identity.
export class AuthConfig {
  readonly baseURL: string;
  readonly chatBaseURL: string;
  readonly saveTokens: (tokens: SavedTokens) => void;
  readonly onSessionExpired: () => void;
  readonly onPasswordChangeRequired: () => void;
  readonly coordinateRefresh: ((request: RefreshCoordinationRequest) => Promise<string>) | undefined;
  readonly #readSession: () => ApiSession | null;
  readonly #isSessionExpiring: (session: ApiSession) => boolean;

  constructor(options: ConfigureApiClientOptions<ApiSession>) {
    this.baseURL = options.baseURL;
    this.chatBaseURL = options.chatBaseURL;
    this.saveTokens = options.saveTokens;
    this.onSessionExpired = options.onSessionExpired;
    this.onPasswordChangeRequired = options.onPasswordChangeRequired;
    this.coordinateRefresh = options.coordinateRefresh;
    this.#readSession = options.readSession;
    this.#isSessionExpiring = options.isSessionExpiring;
  }

  readSnapshot(): SessionSnapshot | null {
    const session = this.#readSession();
    if (!session) return null;
    return {
      accessToken: session.access_token,
      refreshToken: session.refresh_token,
      expiring: this.#isSessionExpiring(session),
    };
  }
}

let active: AuthConfig | null = null;

export function setActiveAuthConfig(config: AuthConfig): void {
  active = config;
}

export function activeAuthConfig(): AuthConfig {
  if (!active) throw new Error(UNCONFIGURED_MESSAGE);
  return active;
}

export function activeAuthConfigOrNull(): AuthConfig | null {
  return active;
}
