// A refresh answered 200 with a body that is not a session: the organisation stays signed in
// and its stored session stays, so the next attempt can still succeed.
import { beforeEach, describe, expect, it } from 'vitest';
import { readOrganizationSession, writeOrganizationSession } from '../refresh/organization-session-slots';
import { countingStream, profileOf, sessionExpiringIn, testCoordinator } from './client-test-fixtures';
import { NotificationHttpClient, organizationRequestsOver } from './notification-http-client';
import { OrganizationNotificationClient } from './organization-notification-client';

const ORG = 'acme.example';

beforeEach(() => localStorage.clear());

describe('a refresh answered 200 with a body that does not parse', () => {
  it.each([
    ['text that is not JSON', '<html>proxy page</html>'],
    ['an empty body', ''],
    ['JSON null', 'null'],
    ['an object without tokens', JSON.stringify({ ok: true })],
    ['an empty access token', JSON.stringify({ accessToken: '', refreshToken: 'r2', expiresIn: 900, user: { id: 'u1' } })],
  ])('%s neither signs the person out nor removes the session', async (_name, body) => {
    const stored = sessionExpiringIn(10);
    writeOrganizationSession(ORG, null, stored);
    const http = new NotificationHttpClient({ fetch: async () => new Response(body, { status: 200, headers: { 'Content-Type': 'application/json' } }) });
    const organizationClient = new OrganizationNotificationClient({
      profile: profileOf(ORG),
      session: stored,
      credentials: {
        readSession: (id) => readOrganizationSession(id, null),
        writeSession: (id, next) => writeOrganizationSession(id, null, next),
      },
      requests: organizationRequestsOver(http),
      coordinator: testCoordinator(),
      accept: async (delivery) => ({ accepted: true, duplicate: false, ackCursor: delivery.cursor }),
      onState: () => undefined,
      createStream: countingStream,
    });
    await expect(organizationClient.getAccessToken()).rejects.toMatchObject({ name: 'HttpRequestError', status: 200 });
    expect(organizationClient.snapshot().loginRequired).toBe(false);
    expect(readOrganizationSession(ORG, null)).toEqual(stored);
  });
});
