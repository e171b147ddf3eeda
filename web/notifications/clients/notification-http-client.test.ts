// A refresh answered 200 with a body that is not a session: the organisation stays signed in
// and its stored session stays, so the next attempt can still succeed.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RENEWAL_ANSWER_WAIT_MS } from '../../app/api/renewal-answer';
import type { StoredSession } from '../../app/session/session-store';
import { readOrganizationSession, writeOrganizationSession } from '../refresh/organization-session-slots';
import { countingStream, profileOf, sessionExpiringIn, testCoordinator } from './client-test-fixtures';
import { NotificationHttpClient, organizationRequestsOver } from './notification-http-client';
import { OrganizationNotificationClient } from './organization-notification-client';

const ORG = 'acme.example';

beforeEach(() => localStorage.clear());

// The service window's client of one organisation, its session in its slot, over this HTTP client.
function organizationClientOver(http: NotificationHttpClient, stored: StoredSession) {
  return new OrganizationNotificationClient({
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
}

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
    const organizationClient = organizationClientOver(http, stored);
    await expect(organizationClient.getAccessToken()).rejects.toMatchObject({ name: 'HttpRequestError', status: 200 });
    expect(organizationClient.snapshot().loginRequired).toBe(false);
    expect(readOrganizationSession(ORG, null)).toEqual(stored);
  });
});

describe('a refresh answered late', () => {
  afterEach(() => vi.useRealTimers());

  // A fetch whose answer the test hands over; it gives up as the real one does when its signal fires.
  function heldRefresh() {
    let answer: (response: Response) => void = () => undefined;
    const fetch = (_url: RequestInfo | URL, init?: RequestInit) =>
      new Promise<Response>((resolve, reject) => {
        answer = resolve;
        init?.signal?.addEventListener('abort', () => reject(init.signal!.reason));
      });
    const refreshed = JSON.stringify({ accessToken: 'a2', refreshToken: 'r2', expiresIn: 900, user: { id: 'u1' } });
    return { fetch, answer: () => answer(new Response(refreshed, { status: 200, headers: { 'Content-Type': 'application/json' } })) };
  }

  it('keeps an answer that arrived while the window was stopped past the limit', async () => {
    vi.useFakeTimers();
    const held = heldRefresh();
    const refreshing = new NotificationHttpClient({ fetch: held.fetch }).refreshSession('https://api.acme.example', 'r1');
    await vi.advanceTimersByTimeAsync(3_000);
    // Stopped for 13 s: the clock moved on while no timer ran; on resume the answer is waiting.
    vi.setSystemTime(Date.now() + 13_000);
    await vi.advanceTimersByTimeAsync(250);
    held.answer();
    await expect(refreshing).resolves.toMatchObject({ access_token: 'a2', refresh_token: 'r2' });
  });

  // The refresh request is never cut off: the service spent the token when it arrived. The
  // wait for it ends; an answer after that still becomes the stored session.
  it.each([
    ['12 s', 12_000],
    ['30 s', 30_000],
    ['after the wait ended', RENEWAL_ANSWER_WAIT_MS + 5_000],
  ])('keeps a refresh answered %s late and stores it for every window', async (_name, lateMs) => {
    vi.useFakeTimers();
    const stored = sessionExpiringIn(10);
    writeOrganizationSession(ORG, null, stored);
    const held = heldRefresh();
    let signal: AbortSignal | null | undefined = null;
    const http = new NotificationHttpClient({
      fetch: (url, init) => {
        signal = init?.signal;
        return held.fetch(url, init);
      },
    });
    const organizationClient = organizationClientOver(http, stored);
    const outcome = organizationClient.getAccessToken().then(
      (token) => token,
      (error: unknown) => error,
    );
    await vi.advanceTimersByTimeAsync(Math.min(lateMs, RENEWAL_ANSWER_WAIT_MS) - 100);
    expect(await Promise.race([outcome, Promise.resolve('waiting')])).toBe('waiting');
    expect(signal ?? null).toBeNull();
    if (lateMs > RENEWAL_ANSWER_WAIT_MS) {
      await vi.advanceTimersByTimeAsync(500);
      expect(await outcome).toMatchObject({ name: 'RenewalUnansweredError' });
      expect(organizationClient.snapshot().loginRequired).toBe(false);
      expect(readOrganizationSession(ORG, null)).toEqual(stored);
      await vi.advanceTimersByTimeAsync(lateMs - RENEWAL_ANSWER_WAIT_MS);
    }
    held.answer();
    await vi.advanceTimersByTimeAsync(100);
    if (lateMs <= RENEWAL_ANSWER_WAIT_MS) expect(await outcome).toBe('a2');
    expect(readOrganizationSession(ORG, null)).toMatchObject({ access_token: 'a2', refresh_token: 'r2' });
  });
});
