// One organisation in the notification service window: its stream, its access token (refreshed
// once at a time through the refresh coordinator), its wake-up with the unread summaries, and the
// connection state it reports. A generation, raised by every start, stop and session change,
// makes the results of older refreshes, starts and wakes harmless.
import type { ConnectionValue, OrganizationConnectionState } from '../../app/contracts/notifications/window-messages';
import type { StoredSession } from '../../app/session/session-store';
import type { NotificationProfile } from '../organizations/notification-profile';
import {
  NotificationStreamClient,
  type AuthenticationRecovery,
  type NotificationStreamClientOptions,
} from '../stream/notification-stream-client';
import { AuthenticationRequiredError } from './client-errors';
import { runCoordinatedRefresh, type RefreshCoordinatorLike } from './coordinated-refresh';
import type { ChatAction, ChatUnreadSummary } from './notification-http-client';

export const TOKEN_VALIDITY_MARGIN_MS = 90_000;
export const STREAM_HANDSHAKE_TIMEOUT_MS = 15_000;
export const DESKTOP_STREAM_CHANNEL = 'desktop-stream';

export interface CredentialSource {
  readSession(organizationId: string): Promise<StoredSession | null> | StoredSession | null;
  writeSession(organizationId: string, session: StoredSession): Promise<void> | void;
}

export interface OrganizationRequests {
  refreshSession(apiOrigin: string, refreshToken: string): Promise<StoredSession>;
  reconcileChatUnread(chatApiOrigin: string, accessToken: string): Promise<ChatUnreadSummary>;
  executeChatAction(chatApiOrigin: string, accessToken: string, action: ChatAction): Promise<void>;
  // The notification summary at the organisation's notification origin; its answer is not used.
  reconcileNotifications(notificationOrigin: string, accessToken: string): Promise<void>;
  endSession(apiOrigin: string, accessToken: string): Promise<void>;
}

export interface StreamLike {
  start(): Promise<void>;
  stop(): void;
}

export type UnreadCounts = OrganizationConnectionState['unread'];

export interface OrganizationClientOptions {
  profile: NotificationProfile;
  session: StoredSession | null;
  credentials: CredentialSource;
  requests: OrganizationRequests;
  coordinator: RefreshCoordinatorLike;
  accept: NotificationStreamClientOptions['accept'];
  onAlertRead?: NotificationStreamClientOptions['onAlertRead'];
  onNotificationsRemoved?: NotificationStreamClientOptions['onNotificationsRemoved'];
  onState(state: OrganizationConnectionState): void;
  createStream?: (options: NotificationStreamClientOptions) => StreamLike;
  now?: () => number;
}

// The stream's API origin: the socket origin with its scheme made http(s), nothing but the host.
export function streamApiOrigin(notificationSocketOrigin: string): string {
  const url = new URL(notificationSocketOrigin);
  return `${url.protocol === 'wss:' ? 'https:' : 'http:'}//${url.host}`;
}

const sameTokens = (a: StoredSession | null, b: StoredSession | null) =>
  a === b ||
  (a !== null && b !== null && a.access_token === b.access_token && a.refresh_token === b.refresh_token && a.expires_at === b.expires_at);

export class OrganizationNotificationClient {
  readonly organizationId: string;
  readonly profile: Readonly<NotificationProfile>;
  readonly #options: OrganizationClientOptions;
  readonly #stream: StreamLike;
  readonly #streamOrigin: string;
  readonly #now: () => number;
  #session: StoredSession | null;
  #state: OrganizationConnectionState;
  #started = false;
  #generation = 0;
  #refreshing: Promise<string | null> | null = null;
  #starting: Promise<void> | null = null;
  #waking: Promise<UnreadCounts> | null = null;

  constructor(options: OrganizationClientOptions) {
    this.#options = options;
    this.profile = Object.freeze({ ...options.profile });
    this.organizationId = this.profile.organizationId;
    this.#session = options.session;
    this.#now = options.now ?? Date.now;
    this.#streamOrigin = streamApiOrigin(this.profile.notificationSocketOrigin);
    this.#state = {
      organizationId: this.organizationId,
      connection: 'disconnected',
      unread: { messages: 0, conversations: 0 },
      loginRequired: options.session === null,
    };
    const createStream = options.createStream ?? ((streamOptions) => new NotificationStreamClient(streamOptions));
    this.#stream = createStream({
      organizationId: this.organizationId,
      apiOrigin: this.#streamOrigin,
      channel: DESKTOP_STREAM_CHANNEL,
      connectionTimeoutMs: STREAM_HANDSHAKE_TIMEOUT_MS,
      initialCursor: '0',
      getAccessToken: () => this.getAccessToken(),
      recoverAuthentication: () => this.#recoverAuthentication(),
      onAuthenticationFailure: () => this.#enterLoginRequired(),
      onConnectionChange: (connection) => {
        if (this.#started) this.#update({ connection, loginRequired: connection === 'login-required' });
      },
      reconcile: async () => {
        const token = await this.getAccessToken();
        if (token) await options.requests.reconcileNotifications(this.#streamOrigin, token);
      },
      accept: options.accept,
      onAlertRead: options.onAlertRead,
      onNotificationsRemoved: options.onNotificationsRemoved,
    });
  }

  snapshot(): OrganizationConnectionState {
    return { ...this.#state, unread: { ...this.#state.unread } };
  }

  async getAccessToken(): Promise<string | null> {
    const session = this.#session;
    if (session?.access_token && session.expires_at * 1000 > this.#now() + TOKEN_VALIDITY_MARGIN_MS) {
      return session.access_token;
    }
    return this.#refreshing ?? this.#refresh();
  }

  async keepSessionFresh(): Promise<void> {
    await this.getAccessToken();
  }

  async executeChatAction(action: ChatAction): Promise<void> {
    const token = await this.getAccessToken();
    if (token === null) throw new AuthenticationRequiredError();
    await this.#options.requests.executeChatAction(this.profile.chatApiOrigin, token, action);
  }

  start(): Promise<void> {
    if (this.#started) return this.#starting ?? Promise.resolve();
    this.#started = true;
    const generation = ++this.#generation;
    this.#update({ connection: 'connecting' });
    const starting = this.#stream.start().catch((error: unknown) => {
      if (generation !== this.#generation) return;
      this.#started = false;
      this.#stream.stop();
      this.#update({ connection: this.#state.loginRequired ? 'login-required' : 'disconnected' });
      throw error;
    });
    const settled = starting.finally(() => {
      if (this.#starting === settled) this.#starting = null;
    });
    this.#starting = settled;
    return settled;
  }

  stop(): void {
    this.#started = false;
    this.#generation += 1;
    this.#stream.stop();
    this.#update({ connection: 'disconnected' });
  }

  wake(force = false): Promise<UnreadCounts> {
    if (this.#waking) return this.#waking;
    const waking = this.#wake(force).finally(() => {
      if (this.#waking === waking) this.#waking = null;
    });
    this.#waking = waking;
    return waking;
  }

  updateSession(session: StoredSession | null): void {
    if (sameTokens(this.#session, session)) return;
    this.#session = session;
    const generation = ++this.#generation;
    this.#refreshing = null;
    if (session === null) {
      this.#stream.stop();
      this.#enterLoginRequired();
      return;
    }
    if (this.#started && this.#state.loginRequired) {
      this.#stream.stop();
      this.#update({ loginRequired: false, connection: 'connecting' });
      this.#stream.start().catch(() => {
        if (generation === this.#generation) this.#update({ connection: 'disconnected' });
      });
      return;
    }
    this.#update({ loginRequired: false, connection: this.#started ? this.#state.connection : 'disconnected' });
  }

  async #wake(force: boolean): Promise<UnreadCounts> {
    const generation = this.#generation;
    const { connection } = this.#state;
    if (this.#started && (connection === 'disconnected' || (force && connection === 'connected'))) {
      this.#stream.stop();
      this.#update({ connection: 'connecting' });
      try {
        await this.#stream.start();
      } catch (error) {
        if (generation === this.#generation) {
          this.#update({ connection: this.#state.loginRequired ? 'login-required' : 'disconnected' });
        }
        throw error;
      }
    }
    const token = await this.getAccessToken();
    if (token === null) return { ...this.#state.unread };
    await this.#options.requests.reconcileNotifications(this.#streamOrigin, token);
    const summary = await this.#options.requests.reconcileChatUnread(this.profile.chatApiOrigin, token);
    const unread = { messages: summary.unreadMessages, conversations: summary.unreadConversations };
    if (generation === this.#generation) this.#update({ unread });
    return unread;
  }

  #refresh(): Promise<string | null> {
    const refreshing = this.#runRefresh().finally(() => {
      if (this.#refreshing === refreshing) this.#refreshing = null;
    });
    this.#refreshing = refreshing;
    return refreshing;
  }

  async #runRefresh(): Promise<string | null> {
    const generation = this.#generation;
    const isCurrent = () => generation === this.#generation;
    const { credentials } = this.#options;
    const readSession = async () => (await credentials.readSession(this.organizationId)) ?? null;
    try {
      const stored = await readSession();
      if (!isCurrent()) return null;
      const observed = stored ?? this.#session;
      if (!observed?.refresh_token) {
        this.#enterLoginRequired();
        return null;
      }
      const refreshed = await runCoordinatedRefresh({
        coordinator: this.#options.coordinator,
        organizationId: this.organizationId,
        observed,
        readSession,
        fallback: () => this.#session,
        refresh: (refreshToken) => this.#options.requests.refreshSession(this.profile.apiOrigin, refreshToken),
        writeSession: async (session) => credentials.writeSession(this.organizationId, session),
        endSession: (accessToken) => this.#options.requests.endSession(this.profile.apiOrigin, accessToken),
        isCurrent,
      });
      if (!isCurrent()) return null;
      this.#session = refreshed;
      this.#update({ loginRequired: false });
      return refreshed.access_token || null;
    } catch (error) {
      if (!(error instanceof AuthenticationRequiredError)) throw error;
      if (isCurrent()) this.#enterLoginRequired();
      return null;
    }
  }

  async #recoverAuthentication(): Promise<AuthenticationRecovery> {
    try {
      return (await (this.#refreshing ?? this.#refresh())) ? 'retry' : 'fatal';
    } catch {
      return 'retry';
    }
  }

  #enterLoginRequired(): void {
    this.#update({ connection: 'login-required', loginRequired: true });
  }

  #update(change: Partial<Omit<OrganizationConnectionState, 'organizationId'>> & { connection?: ConnectionValue }): void {
    const next = { ...this.#state, ...change };
    const same =
      next.connection === this.#state.connection &&
      next.loginRequired === this.#state.loginRequired &&
      next.unread.messages === this.#state.unread.messages &&
      next.unread.conversations === this.#state.unread.conversations;
    if (same) return;
    this.#state = next;
    try {
      this.#options.onState(this.snapshot());
    } catch (error) {
      console.error('Organization connection state listener failed', error);
    }
  }
}
