import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { StoredSession } from '../../app/session/session-store';
import { readOrganizationSession, writeOrganizationSession } from '../refresh/organization-session-slots';
import { countingStream, profileOf, sessionExpiringIn, testCoordinator, type CountingStream } from './client-test-fixtures';
import { AuthenticationRequiredError, HttpRequestError } from './client-errors';
import { OrganizationNotificationClient, type OrganizationRequests } from './organization-notification-client';

const ORG = 'acme.example';

function requests(): OrganizationRequests & { refreshSession: ReturnType<typeof vi.fn> } {
  return {
    refreshSession: vi.fn(async (): Promise<StoredSession> => ({
      access_token: 'access-2',
      refresh_token: 'refresh-2',
      expires_at: Math.floor(Date.now() / 1000) + 900,
      user: { id: 'u1' },
    })),
    reconcileChatUnread: vi.fn(async () => ({ unreadMessages: 7, unreadConversations: 2 })),
    executeChatAction: vi.fn(async () => undefined),
    reconcileNotifications: vi.fn(async () => undefined),
    endSession: vi.fn(async () => undefined),
  };
}

// The session is also in its slot, where the service window keeps it.
function client(session: StoredSession | null, http = requests()) {
  if (session) writeOrganizationSession(ORG, null, session);
  let stream!: CountingStream;
  const states: string[] = [];
  const organizationClient = new OrganizationNotificationClient({
    profile: profileOf(ORG),
    session,
    credentials: {
      readSession: (id) => readOrganizationSession(id, null),
      writeSession: (id, next) => writeOrganizationSession(id, null, next),
    },
    requests: http,
    coordinator: testCoordinator(),
    accept: async (delivery) => ({ accepted: true, duplicate: false, ackCursor: delivery.cursor }),
    onState: (state) => states.push(`${state.connection}${state.loginRequired ? ' (login)' : ''}`),
    createStream: (options) => (stream = countingStream(options)),
  });
  return { organizationClient, http, stream, states };
}

beforeEach(() => localStorage.clear());

describe('OrganizationNotificationClient tokens', () => {
  it.each([
    ['91 s ahead is used as it is', 91, 0, 'access-1'],
    ['89 s ahead is refreshed first', 89, 1, 'access-2'],
  ])('a token expiring %s', async (_name, seconds, refreshes, token) => {
    const { organizationClient, http } = client(sessionExpiringIn(seconds));
    expect(await organizationClient.getAccessToken()).toBe(token);
    expect(http.refreshSession).toHaveBeenCalledTimes(refreshes);
  });

  it('refreshes once when two streams ask at once, and keeps the person in the stored session', async () => {
    const session = sessionExpiringIn(89);
    const { organizationClient, http, stream } = client(session);
    const answers = await Promise.all([stream.options.getAccessToken(), organizationClient.getAccessToken()]);
    expect(answers).toEqual(['access-2', 'access-2']);
    expect(http.refreshSession).toHaveBeenCalledTimes(1);
    expect(http.refreshSession).toHaveBeenCalledWith('https://api.acme.example', 'refresh-1');
    expect(readOrganizationSession(ORG, null)).toEqual({ ...session, access_token: 'access-2', refresh_token: 'refresh-2', expires_at: expect.any(Number) });
  });

  it('a refresh answered 401 requires a new sign-in', async () => {
    const http = requests();
    http.refreshSession.mockRejectedValueOnce(new AuthenticationRequiredError());
    const { organizationClient, states } = client(sessionExpiringIn(10), http);
    expect(await organizationClient.getAccessToken()).toBeNull();
    expect(organizationClient.snapshot()).toMatchObject({ connection: 'login-required', loginRequired: true });
    expect(states).toEqual(['login-required (login)']);
  });

  it('a refresh without network fails towards the stream and needs no sign-in', async () => {
    const http = requests();
    http.refreshSession.mockRejectedValueOnce(new HttpRequestError(0, 'Session refresh failed'));
    const { organizationClient } = client(sessionExpiringIn(10), http);
    await expect(organizationClient.getAccessToken()).rejects.toThrow('Session refresh failed');
    expect(organizationClient.snapshot()).toMatchObject({ connection: 'disconnected', loginRequired: false });
  });

  // The answer to a refresh that went out is stored unless a newer session took the slot meanwhile.
  it.each<[string, (organizationClient: OrganizationNotificationClient) => void, string, string]>([
    [
      'a new sign-in (in the slot, and brought to the client as the storage event would)',
      (organizationClient) => {
        const signedIn = sessionExpiringIn(900, 'access-new', 'refresh-new');
        writeOrganizationSession(ORG, null, signedIn);
        organizationClient.updateSession(signedIn);
      },
      'access-new',
      'access-new',
    ],
    ['a stop of the client', (organizationClient) => organizationClient.stop(), 'access-2', 'access-2'],
  ])('%s during a refresh leaves the slot holding the right session', async (_name, change, stored, used) => {
    const { organizationClient, http } = client(sessionExpiringIn(10));
    let finish!: () => void;
    http.refreshSession.mockImplementationOnce(
      () => new Promise<StoredSession>((resolve) => (finish = () => resolve(sessionExpiringIn(900, 'access-2', 'refresh-2')))),
    );
    const pending = organizationClient.getAccessToken();
    await vi.waitFor(() => expect(http.refreshSession).toHaveBeenCalled());
    change(organizationClient);
    finish();
    expect(await pending).toBeNull();
    expect(readOrganizationSession(ORG, null)?.access_token).toBe(stored);
    expect(await organizationClient.getAccessToken()).toBe(used);
  });
});

describe('OrganizationNotificationClient wake and sessions', () => {
  it('a wake without a session answers the counts it has, without any request', async () => {
    const { organizationClient, http } = client(null);
    expect(await organizationClient.wake(true)).toEqual({ messages: 0, conversations: 0 });
    expect(http.reconcileNotifications).not.toHaveBeenCalled();
    expect(http.reconcileChatUnread).not.toHaveBeenCalled();
  });

  it('a forced wake of a connected client reconnects and takes the unread summary', async () => {
    const { organizationClient, http, stream } = client(sessionExpiringIn(900));
    await organizationClient.start();
    stream.options.onConnectionChange?.('connected');
    expect(await organizationClient.wake(true)).toEqual({ messages: 7, conversations: 2 });
    expect(stream.starts).toBe(2);
    expect(http.reconcileNotifications).toHaveBeenCalledWith('https://notify.acme.example', 'access-1');
    expect(http.reconcileChatUnread).toHaveBeenCalledWith('https://chat.acme.example', 'access-1');
    expect(organizationClient.snapshot().unread).toEqual({ messages: 7, conversations: 2 });
  });

  it('losing the session requires a sign-in; a new one restarts the stream', async () => {
    const { organizationClient, stream } = client(sessionExpiringIn(900));
    await organizationClient.start();
    organizationClient.updateSession(null);
    expect(organizationClient.snapshot()).toMatchObject({ connection: 'login-required', loginRequired: true });
    organizationClient.updateSession(sessionExpiringIn(900, 'access-3', 'refresh-3'));
    expect(organizationClient.snapshot()).toMatchObject({ connection: 'connecting', loginRequired: false });
    expect(stream.starts).toBe(2);
    organizationClient.stop();
    expect(organizationClient.snapshot().connection).toBe('disconnected');
  });

  it('a chat action without a token fails with a sign-in request', async () => {
    const { organizationClient, http } = client(null);
    await expect(organizationClient.executeChatAction({ type: 'mark-read', conversationId: 'c1', lastReadMessageId: 'm1' })).rejects.toBeInstanceOf(
      AuthenticationRequiredError,
    );
    expect(http.executeChatAction).not.toHaveBeenCalled();
  });
});
