// A stall in the middle of a token rotation: the person is signed in in the real desktop client,
// a window renews the session (the service window on its own schedule, or the main window for a
// request the service refused), the service is slow to answer, and while it answers every web
// process of the client is stopped for 13 s, as a frozen machine stops them. The answer spent
// the old refresh token, so the client must keep it: the person stays signed in, the service
// never ends the session, and a colleague's message still becomes a toast.
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { profileSchema } from '../../web/app/contracts/auth.ts';
import { userMenuMessages } from '../../web/app/user-menu/messages.ts';
import { RELEASE_NOTES } from '../service/areas/changelog.ts';
import { launchBrowser, type TestBrowser } from '../e2e/harness/browser.ts';
import { guardLoopback } from '../e2e/harness/loopback-guard.ts';
import { WEB_DIST } from '../e2e/harness/static-site.ts';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import type { Session } from '../service/sessions.ts';
import { accessTokenOf, colleagueIn, colleagueWrites, directConversationOfColleague } from './webdriver/colleague.ts';
import { desktopClientRun } from './webdriver/desktop-run.ts';
import { READ_CARDS } from './webdriver/notification-desktop.ts';
import { openUserMenu, personOf, signInOnWizard, waitForPanelOf } from './webdriver/organization-flow.ts';
import { inWindowShowing } from './webdriver/other-window.ts';
import { clientWebProcesses, stopProcesses, type StoppedProcesses } from './webdriver/web-processes.ts';

vi.setConfig({ testTimeout: 420_000, hookTimeout: 180_000 });

// Within 90 s of expiry the service window renews the token at its next once-a-minute check; two
// minutes leave the sign-in's own requests alone and make that check renew.
const desktop = desktopClientRun({ service: { webRoot: WEB_DIST, accessTokenTtlSeconds: 120 } });
const HOLD_MS = 3_000;
const STALL_MS = 13_000;

let browser: TestBrowser;
let stalled: StoppedProcesses | null = null;
beforeAll(async () => {
  browser = await launchBrowser({ trustAnyCertificate: true });
  await guardLoopback(browser.context);
});
// A failed or timed-out test must not leave the client frozen for the hooks that end it.
afterAll(async () => {
  stalled?.resume();
  await browser?.close();
});

const CLIENT_ORIGIN = 'qiro://localhost';
// The client's refreshes; the colleague's page renews its own session too.
const clientRefreshes = () =>
  desktop.service.requests.filter((request) => request.method === 'POST' && request.path === '/v1/auth/refresh' && request.origin === CLIENT_ORIGIN);
const refreshCount = () => clientRefreshes().length;

// The session a bearer token belongs to, read from its claims as the client reads them.
function sessionIdOf(authorization: string): string | null {
  try {
    const claims = JSON.parse(Buffer.from(authorization.replace(/^Bearer /, '').split('.')[1] ?? '', 'base64url').toString()) as { session_id?: unknown };
    return typeof claims.session_id === 'string' ? claims.session_id : null;
  } catch {
    return null;
  }
}

// The bearer tokens of that session the client's pages sent from request `from` on (to `path`).
const clientBearers = (session: Session, from: number, path?: string) =>
  desktop.service.requests
    .slice(from)
    .flatMap((request) =>
      request.authorization && request.origin === CLIENT_ORIGIN && (!path || request.path === path) && sessionIdOf(request.authorization) === session.id
        ? [request.authorization]
        : [],
    );

// Resolves once the client sent (to `path`, if given) a token of the session it did not hold
// before, or once the service ended the session; says which.
async function clientTookUpNewToken(session: Session, known: Set<string>, from: number, timeout: number, path?: string): Promise<'new token' | 'revoked'> {
  const outcome = () => (session.revoked ? 'revoked' : clientBearers(session, from, path).some((bearer) => !known.has(bearer)) ? 'new token' : null);
  await expect.poll(outcome, { timeout }).not.toBeNull();
  return outcome()!;
}

// The sessions of the person as the service lists them to another device of theirs.
async function listedSessionIds(person: { email: string; password: string }): Promise<string[]> {
  const answer = await fetch(`${desktop.service.origin}/v1/me/sessions`, { headers: { Authorization: `Bearer ${await accessTokenOf(desktop.service, person)}` } });
  expect(answer.status).toBe(200);
  return ((await answer.json()) as { items: { id: string }[] }).items.map((item) => item.id);
}

// The person signs in once, through the wizard; the file's tests go on in that session.
let signedIn: Promise<Session> | null = null;
function signedInSession(): Promise<Session> {
  signedIn ??= (async () => {
    const { page, service } = desktop;
    await page.waitForPath('/auth/server-setup');
    await signInOnWizard(page, service, DEMO_ORGANIZATION);
    await waitForPanelOf(page, service, DEMO_ORGANIZATION);
    const sessions = service.sessions.sessionsOf(personOf(service, DEMO_ORGANIZATION).id);
    expect(sessions).toHaveLength(1);
    return sessions[0]!;
  })();
  return signedIn;
}

// Waits for the client's next refresh to reach the service, whose answer is held back, then
// stops every web process of the client while the service answers it, 13 s in all. Gives the
// bearer tokens the client had sent by then and where the service's request log stood.
async function stallDuringRefresh(session: Session, refreshesBefore: number): Promise<{ knownBearers: Set<string>; stallRequests: number }> {
  const rotationsBefore = session.spentRefreshTokens.size;
  await expect.poll(refreshCount, { timeout: 150_000, interval: 20 }).toBeGreaterThan(refreshesBefore);
  const knownBearers = new Set(clientBearers(session, 0));
  const stallRequests = desktop.service.requests.length;

  let answeredWhileStopped = false;
  stalled = stopProcesses(clientWebProcesses());
  const stoppedAt = Date.now();
  try {
    expect(stalled.pids.length, 'the main window and the service window have web processes of their own').toBeGreaterThanOrEqual(2);
    await expect.poll(() => stalled!.allStopped(), { timeout: 10_000 }).toBe(true);
    expect(session.spentRefreshTokens.size, 'the client was stopped before the service answered').toBe(rotationsBefore);
    await expect.poll(() => session.spentRefreshTokens.size, { timeout: HOLD_MS + 10_000 }).toBe(rotationsBefore + 1);
    answeredWhileStopped = stalled.allStopped();
    // The stall itself, measured in wall time: this is the condition under test, not a wait for
    // something to settle.
    await new Promise((done) => setTimeout(done, Math.max(0, STALL_MS - (Date.now() - stoppedAt))));
    expect(stalled.allStopped(), 'the web processes stayed stopped for the whole stall').toBe(true);
  } finally {
    stalled.resume();
  }
  expect(answeredWhileStopped, 'the service answered the refresh while the client was stopped').toBe(true);
  return { knownBearers, stallRequests };
}

test('a 13 s stall while the service answers a refresh neither loses the answer nor the session', async () => {
  const { client, page, service } = desktop;
  const me = personOf(service, DEMO_ORGANIZATION);
  const session = await signedInSession();
  const mainHandle = await client.getWindowHandle();

  service.faults.delayNext({ path: '/v1/auth/refresh', method: 'POST', ms: HOLD_MS });
  const refreshesBefore = refreshCount();
  const { knownBearers, stallRequests } = await stallDuringRefresh(session, refreshesBefore);

  // The answer is the only session that still works: the client either goes on with it, or later
  // sends the spent token, which the service takes for a stolen one and ends the session.
  expect(await clientTookUpNewToken(session, knownBearers, stallRequests, 120_000), 'what became of the session after the stall').toBe('new token');
  expect(await page.path()).toBe('/panel/chat');
  await waitForPanelOf(page, service, DEMO_ORGANIZATION);

  // A reload reads the session the client stored after the stall.
  const reloadRequests = service.requests.length;
  await client.navigate().refresh();
  await waitForPanelOf(page, service, DEMO_ORGANIZATION);
  expect(await clientTookUpNewToken(session, knownBearers, reloadRequests, 60_000, '/v1/chat/conversations'), 'the reloaded chat list').toBe('new token');
  expect(await page.path()).toBe('/panel/chat');

  // The notification stream still carries a colleague's message to the person.
  const conversationId = await directConversationOfColleague(service, me.id);
  const colleaguePage = await colleagueWrites(browser, service, conversationId, ['صورت‌جلسه امروز آماده شد']);
  const cards = () =>
    inWindowShowing(client, mainHandle, 'notification.html', async (toast) => (await toast.executeScript(READ_CARDS)) as { title: string; text: string }[]).catch(() => []);
  await expect
    .poll(cards, { timeout: 60_000 })
    .toEqual(expect.arrayContaining([expect.objectContaining({ title: colleagueIn(service).fullName, text: expect.stringContaining('صورت‌جلسه امروز آماده شد') })]));
  await colleaguePage.close();

  // The next rotation, a minute after the last, sends the refresh token the stall's answer gave.
  const rotationsAfterStall = session.spentRefreshTokens.size;
  const heldBefore = new Set(clientBearers(session, 0));
  const beforeRotation = service.requests.length;
  await expect.poll(() => session.revoked || session.spentRefreshTokens.size > rotationsAfterStall, { timeout: 150_000 }).toBe(true);
  expect(session.revoked, 'the service ended the session at the next rotation').toBe(false);
  // One rotation a minute and nothing retried: the stalled one, the next, perhaps the main window's.
  expect(refreshCount() - refreshesBefore).toBeLessThanOrEqual(3);

  // Through the service's own API: the session is still listed, and the token the client took up
  // after that rotation works.
  expect(await listedSessionIds(me)).toContain(session.id);
  expect(await clientTookUpNewToken(session, heldBefore, beforeRotation, 60_000), 'the token of the next rotation').toBe('new token');
  const newest = clientBearers(session, beforeRotation).filter((bearer) => !heldBefore.has(bearer)).at(-1)!;
  const profile = await fetch(`${service.origin}/v1/me`, { headers: { Authorization: newest } });
  expect(profile.status).toBe(200);
  expect(profileSchema.parse(await profile.json()).id).toBe(me.id);
  expect(await page.path()).toBe('/panel/chat');
});

// The session as the main window stores it.
const storedRefreshToken = async () => {
  const text = (await desktop.client.executeScript('return localStorage.getItem(arguments[0])', `qiro-desk.session:${DEMO_ORGANIZATION.domain}`)) as string | null;
  return text === null ? null : (JSON.parse(text) as { refresh_token?: unknown }).refresh_token;
};

// A request of the main window's own: the release notes from the user menu.
async function openReleaseNotes(): Promise<void> {
  await openUserMenu(desktop.page, desktop.service, DEMO_ORGANIZATION);
  await desktop.page.press(userMenuMessages.releaseNotes, '[role="menuitem"]');
}

// What each window's requests ask for: the main window's API client takes JSON or text, the
// service window's client JSON only. Tells the two windows' refreshes apart.
const MAIN_WINDOW_ACCEPT = 'application/json, text/plain, */*';
const SERVICE_WINDOW_ACCEPT = 'application/json';

test("a 13 s stall during the main window's renewal neither loses the answer nor the session", async () => {
  const { client, page, service } = desktop;
  const session = await signedInSession();
  await waitForPanelOf(page, service, DEMO_ORGANIZATION);
  // Tokens of an hour from the next rotation on. The service window renews its own copy of the
  // session while that is about to expire, at its once-a-minute check; once it holds an hour's
  // tokens no window renews on its own schedule, and only a request of the main window that the
  // service refuses starts a renewal.
  service.sessions.accessTokenTtlSeconds = 3600;
  const rotationsBefore = session.spentRefreshTokens.size;
  const refreshesFrom = refreshCount();
  const serviceWindowRenewed = () =>
    session.spentRefreshTokens.size > rotationsBefore && clientRefreshes().slice(refreshesFrom).some((request) => request.accept === SERVICE_WINDOW_ACCEPT);
  await expect.poll(serviceWindowRenewed, { timeout: 150_000 }).toBe(true);
  const heldByMainWindow = async () => {
    const stored = await storedRefreshToken();
    if (stored === null) return 'no session';
    return stored === session.refreshToken ? 'the newest session' : 'an older session';
  };
  await expect.poll(heldByMainWindow, { timeout: 60_000 }).toBe('the newest session');

  // The main window's request is refused as expired while the token itself stays valid: an expired
  // token would also close the service window's stream, and that window would renew first.
  service.faults.delayNext({ path: '/v1/auth/refresh', method: 'POST', ms: HOLD_MS });
  const refreshesBefore = refreshCount();
  service.faults.failNext({ path: '/v1/changelog', method: 'GET', code: 'TOKEN_EXPIRED' });
  await openReleaseNotes();
  const { knownBearers } = await stallDuringRefresh(session, refreshesBefore);
  expect(clientRefreshes()[refreshesBefore]?.accept, 'the stalled refresh came from the main window').toBe(MAIN_WINDOW_ACCEPT);

  // The answer is the only session that still works: the main window stores it and goes on.
  await expect.poll(heldByMainWindow, { timeout: 60_000 }).toBe('the newest session');
  expect(session.revoked, 'the service ended the session').toBe(false);
  expect(await page.path()).toBe('/panel/chat');
  const reloadRequests = service.requests.length;
  await client.navigate().refresh();
  await waitForPanelOf(page, service, DEMO_ORGANIZATION);
  expect(await clientTookUpNewToken(session, knownBearers, reloadRequests, 60_000, '/v1/chat/conversations'), 'the reloaded chat list').toBe('new token');

  // The next renewal sends the refresh token of the stalled answer, and the service takes it.
  const rotationsAfterStall = session.spentRefreshTokens.size;
  service.sessions.expireAccessToken(session.accessToken);
  await openReleaseNotes();
  await page.waitForText(RELEASE_NOTES[0]!.title);
  expect(session.revoked, 'the service ended the session at the next renewal').toBe(false);
  expect(session.spentRefreshTokens.size).toBeGreaterThan(rotationsAfterStall);
  await expect.poll(heldByMainWindow, { timeout: 60_000 }).toBe('the newest session');
  expect(await page.path()).toBe('/panel/chat');
});
