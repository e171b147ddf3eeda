// The requests the notification service window makes beside the stream: token refresh, the chat
// unread summary, chat actions and the notification summary, and the end of a session a refresh
// answered after its person signed out. Each goes to the origin it is given with exactly the
// token it is given; nothing is read from a stored session and nothing is retried. The refresh
// is never cut off: the service spends the token on arrival, so its answer is the only session
// that still works (the wait for it ends in coordinated-refresh.ts).
import { z } from 'zod';
import type { StoredSession } from '../../app/session/session-store';
import { AuthenticationRequiredError, HttpRequestError } from './client-errors';

export type ChatAction =
  | { type: 'mark-read'; conversationId: string; lastReadMessageId: string }
  | { type: string; conversationId: string; content: string; messageId?: string; replyToId?: string };

export interface ChatUnreadSummary {
  unreadMessages: number;
  unreadConversations: number;
}

const refreshAnswerSchema = z.object({
  accessToken: z.string().min(1),
  refreshToken: z.string().min(1),
  expiresIn: z.number().finite(),
  user: z.object({ id: z.string().min(1) }),
});

const unreadSummarySchema = z.object({
  unreadMessages: z.int().min(0),
  unreadConversations: z.int().min(0),
});

export interface NotificationHttpClientOptions {
  fetch?: typeof fetch;
  // The main window's client identification; the service window sends none.
  clientHeader?: string;
  now?: () => number;
}

interface Call {
  method: string;
  url: string;
  token?: string;
  body?: unknown;
  failure: string;
  // Statuses that mean the organisation needs a new sign-in.
  signInStatuses: readonly number[];
}

function joined(origin: string, path: string): string {
  return `${origin.replace(/\/+$/, '')}${path}`;
}

const conversationPath = (conversationId: string, rest: string) =>
  `/v1/chat/conversations/${encodeURIComponent(conversationId)}/${rest}`;

export class NotificationHttpClient {
  readonly #fetch: typeof fetch;
  readonly #clientHeader: string | undefined;
  readonly #now: () => number;

  constructor(options: NotificationHttpClientOptions = {}) {
    this.#fetch = options.fetch ?? ((...args) => globalThis.fetch(...args));
    this.#clientHeader = options.clientHeader;
    this.#now = options.now ?? Date.now;
  }

  async refreshSession(apiOrigin: string, refreshToken: string): Promise<StoredSession> {
    const answer = await this.#call({
      method: 'POST',
      url: joined(apiOrigin, '/v1/auth/refresh'),
      body: { refreshToken },
      failure: 'Session refresh failed',
      signInStatuses: [400, 401, 403],
    });
    const parsed = refreshAnswerSchema.safeParse(answer);
    if (!parsed.success) throw new HttpRequestError(200, 'Session refresh failed');
    return {
      access_token: parsed.data.accessToken,
      refresh_token: parsed.data.refreshToken,
      expires_at: Math.floor(this.#now() / 1000) + parsed.data.expiresIn,
      user: { id: parsed.data.user.id },
    };
  }

  async reconcileChatUnread(chatApiOrigin: string, accessToken: string): Promise<ChatUnreadSummary> {
    const answer = await this.#call({
      method: 'GET',
      url: joined(chatApiOrigin, '/v1/chat/conversations/unread-summary'),
      token: accessToken,
      failure: 'Unread reconciliation failed',
      signInStatuses: [401, 403],
    });
    const parsed = unreadSummarySchema.safeParse(answer);
    if (!parsed.success) throw new HttpRequestError(200, 'Unread reconciliation failed');
    return parsed.data;
  }

  async executeChatAction(chatApiOrigin: string, accessToken: string, action: ChatAction): Promise<void> {
    const failure = 'Chat action failed';
    const signInStatuses = [401, 403];
    if (action.type === 'mark-read' && 'lastReadMessageId' in action) {
      await this.#call({
        method: 'PATCH',
        url: joined(chatApiOrigin, conversationPath(action.conversationId, 'state')),
        token: accessToken,
        body: { lastReadMessageId: action.lastReadMessageId },
        failure,
        signInStatuses,
      });
      return;
    }
    const message = action as Extract<ChatAction, { content: string }>;
    await this.#call({
      method: 'POST',
      url: joined(chatApiOrigin, conversationPath(message.conversationId, 'messages')),
      token: accessToken,
      body: {
        content: message.content,
        ...(message.messageId !== undefined ? { id: message.messageId } : {}),
        ...(message.replyToId !== undefined ? { replyToId: message.replyToId } : {}),
      },
      failure,
      signInStatuses,
    });
  }

  async endSession(apiOrigin: string, accessToken: string): Promise<void> {
    await this.#call({
      method: 'POST',
      url: joined(apiOrigin, '/v1/auth/logout'),
      token: accessToken,
      failure: 'Session end failed',
      signInStatuses: [],
    });
  }

  // Its answer is not used; a failure propagates.
  async reconcileNotificationSummary(notificationOrigin: string, accessToken: string): Promise<void> {
    await this.#call({
      method: 'GET',
      url: joined(notificationOrigin, '/v1/notifications/me/summary'),
      token: accessToken,
      failure: 'Notification reconciliation failed',
      signInStatuses: [401, 403],
    });
  }

  async #call(call: Call): Promise<unknown> {
    const headers: Record<string, string> = { Accept: 'application/json' };
    if (call.body !== undefined) headers['Content-Type'] = 'application/json';
    if (call.token !== undefined) headers.Authorization = `Bearer ${call.token}`;
    if (this.#clientHeader) headers['X-Qiro-Client'] = this.#clientHeader;
    let response: Response;
    try {
      response = await this.#fetch(call.url, {
        method: call.method,
        headers,
        body: call.body === undefined ? undefined : JSON.stringify(call.body),
        credentials: 'omit',
      });
    } catch {
      throw new HttpRequestError(0, call.failure);
    }
    if (call.signInStatuses.includes(response.status)) throw new AuthenticationRequiredError();
    if (!response.ok) throw new HttpRequestError(response.status, call.failure);
    if (response.status === 204) return null;
    try {
      return await response.json();
    } catch {
      return null;
    }
  }
}

// The organisation clients' requests, made by this client.
export function organizationRequestsOver(http: NotificationHttpClient) {
  return {
    refreshSession: (origin: string, token: string) => http.refreshSession(origin, token),
    reconcileChatUnread: (origin: string, token: string) => http.reconcileChatUnread(origin, token),
    executeChatAction: (origin: string, token: string, action: ChatAction) => http.executeChatAction(origin, token, action),
    reconcileNotifications: (origin: string, token: string) => http.reconcileNotificationSummary(origin, token),
    endSession: (origin: string, token: string) => http.endSession(origin, token),
  };
}
