// The service window's requests beside the stream, against the test service over loopback.
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { AuthenticationRequiredError, HttpRequestError } from '../../web/notifications/clients/client-errors';
import { NotificationHttpClient } from '../../web/notifications/clients/notification-http-client';
import { moveServiceClock } from './service-clock.ts';
import { startTestService, type TestService } from './server.ts';
import { REPLACED_REFRESH_TOKEN_GRACE_MS } from './sessions.ts';

let service: TestService;
beforeEach(async () => {
  service = await startTestService();
});
afterEach(() => service.close());

const person = () => service.users[0]!.id;
const requestsTo = (path: string) => service.requests.filter((request) => request.path === path && request.method !== 'OPTIONS');

describe('NotificationHttpClient against the test service', () => {
  test('a refresh gives a session of the person; its spent refresh token gets the same successor for a while, then ends the session', async () => {
    const signedIn = service.sessions.open(person());
    const client = new NotificationHttpClient();
    const session = await client.refreshSession(service.origin, signedIn.refreshToken);
    expect(session).toEqual({
      access_token: expect.stringMatching(/^[\w-]+\.[\w-]+\.[\w-]+$/),
      refresh_token: expect.stringMatching(/^qrt_/),
      expires_at: expect.any(Number),
      user: { id: person() },
    });
    expect(session.expires_at - Date.now() / 1000).toBeGreaterThan(890);
    // A renewal whose answer was lost (a reload, a dropped connection) is answered again alike.
    expect(await client.refreshSession(service.origin, signedIn.refreshToken)).toMatchObject({ access_token: session.access_token, refresh_token: session.refresh_token });
    const undo = moveServiceClock(REPLACED_REFRESH_TOKEN_GRACE_MS + 1_000);
    try {
      await expect(client.refreshSession(service.origin, signedIn.refreshToken)).rejects.toBeInstanceOf(AuthenticationRequiredError);
      await expect(client.refreshSession(service.origin, session.refresh_token)).rejects.toBeInstanceOf(AuthenticationRequiredError);
      await expect(client.reconcileChatUnread(service.origin, session.access_token)).rejects.toBeInstanceOf(AuthenticationRequiredError);
    } finally {
      undo();
    }
    expect(requestsTo('/v1/auth/refresh').map((request) => request.authorization)).toEqual([undefined, undefined, undefined, undefined]);
  });

  test('the unread and notification summaries answer for the bearer, without the client header', async () => {
    const { accessToken } = service.sessions.open(person());
    const { store } = service.chat;
    for (const [colleague, count] of [[service.users[3]!, 2], [service.users[4]!, 1]] as const) {
      const conversation = store.createDirect(colleague.id, person());
      for (let n = 0; n < count; n++) store.send(conversation.id, colleague.id, { content: `<p>${n}</p>` });
    }
    const client = new NotificationHttpClient();
    expect(await client.reconcileChatUnread(service.origin, accessToken)).toEqual({ unreadMessages: 3, unreadConversations: 2 });
    await expect(client.reconcileNotificationSummary(service.origin, accessToken)).resolves.toBeUndefined();
    await expect(client.reconcileChatUnread(service.origin, 'qat_forged')).rejects.toBeInstanceOf(AuthenticationRequiredError);
    const summaries = [...requestsTo('/v1/chat/conversations/unread-summary'), ...requestsTo('/v1/notifications/me/summary')];
    expect(summaries.map((request) => request.client)).toEqual([undefined, undefined, undefined]);
    await new NotificationHttpClient({ clientHeader: 'QiroDesk/0.2.44 (Linux)' }).reconcileNotificationSummary(service.origin, accessToken);
    expect(requestsTo('/v1/notifications/me/summary').at(-1)?.client).toBe('QiroDesk/0.2.44 (Linux)');
  });

  test('failures carry the status, 0 without an answer', async () => {
    const { accessToken, refreshToken } = service.sessions.open(person());
    const client = new NotificationHttpClient();
    service.faults.failNext({ path: '/v1/auth/refresh', code: 'SERVICE_UNAVAILABLE' });
    await expect(client.refreshSession(service.origin, refreshToken)).rejects.toEqual(new HttpRequestError(503, 'Session refresh failed'));
    service.faults.dropNext({ path: '/v1/chat/conversations/unread-summary' });
    const dropped = await client.reconcileChatUnread(service.origin, accessToken).catch((error: unknown) => error);
    expect(dropped).toBeInstanceOf(HttpRequestError);
    expect(dropped).toMatchObject({ status: 0, message: 'Unread reconciliation failed' });
  });
});
