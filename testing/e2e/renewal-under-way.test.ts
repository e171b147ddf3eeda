// A person signed in through the pages while the token renewal is in trouble: the service carries
// the renewal out and never answers it, the network swallows it, it answers only after the person
// pressed sign-out, or the page reloads while it is on its way. The page's clock is moved past
// the waits; the service's answers are held until the test lets them go.
import type { Page, Route } from 'playwright-core';
import { beforeEach, expect, test, vi } from 'vitest';
import { RENEWAL_ANSWER_WAIT_MS } from '../../web/app/api/renewal-answer.ts';
import { userMenuMessages } from '../../web/app/user-menu/messages.ts';
import { RELEASE_NOTES } from '../service/areas/changelog.ts';
import type { Session } from '../service/sessions.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { storedSession } from './harness/stored-session.ts';
import { webAppRun } from './harness/web-app-run.ts';

vi.setConfig({ testTimeout: 120_000 });
// Longer than any test: an answer held this long never comes.
const NEVER_MS = 600_000;
// Held past the page's wait for it, and long enough for the person to press sign-out meanwhile.
const LATE_ANSWER_MS = 12_000;
const REFRESH = { path: '/v1/auth/refresh', method: 'POST' } as const;

const run = webAppRun();
beforeEach(() => run.service.faults.clear());

const demo = () => run.service.users[0]!;
const refreshesSeen = () => run.service.requests.filter((request) => request.method === 'POST' && request.path === REFRESH.path).length;

// Signed in through the wizard on a page whose clock the test moves; the release notes of the
// user menu ask the service for something, so opening them is a need for a working token.
async function signedInOnMovableClock() {
  const page = await run.openPage();
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.clock.install();
  // The pages of the file share one storage: each test starts on an empty one.
  await page.goto(`${run.service.origin}/assets/fonts/OFL.txt`);
  await page.evaluate(() => localStorage.clear());
  await setUpServerAndSignIn(page, run.service.origin, demo());
  const menu = page.locator('[data-slot="app-rail"]').getByRole('button', { name: demo().fullName! });
  const sheet = page.getByRole('dialog', { name: userMenuMessages.releaseNotesTitle });
  const openReleaseNotes = async () => {
    await menu.click();
    await page.getByRole('menuitem', { name: /تغییرات نسخه/ }).click();
  };
  const signedIn = (await storedSession(page))!;
  const session = run.service.sessions.sessionsOf(demo().id).find((candidate) => candidate.accessToken === signedIn.access_token)!;
  return { page, menu, sheet, openReleaseNotes, signedIn, session };
}

// The service refuses the access token from now on, so the next need renews it.
function expireAccessTokenOf(session: Session): void {
  run.service.sessions.expireAccessToken(session.accessToken);
}

const rotated = (session: Session, refreshToken: string) => session.spentRefreshTokens.has(refreshToken);

async function profileStatus(accessToken: string): Promise<number> {
  return (await fetch(`${run.service.origin}/v1/me`, { headers: { Authorization: `Bearer ${accessToken}` } })).status;
}

// Each arranges the next renewal to go unanswered and tells when it has been sent.
type Unanswered = [name: string, arrange: (page: Page) => Promise<() => boolean>];
const UNANSWERED: Unanswered[] = [
  [
    'carried out by the service and never answered',
    async () => {
      const before = refreshesSeen();
      run.service.faults.holdAnswerNext({ ...REFRESH, ms: NEVER_MS });
      return () => refreshesSeen() > before;
    },
  ],
  [
    'swallowed on the way, never reaching the service',
    async (page) => {
      let swallowed = false;
      await page.route('**/v1/auth/refresh', async (route: Route) => {
        if (swallowed) return route.continue();
        swallowed = true;
      });
      return () => swallowed;
    },
  ],
];

test.each(UNANSWERED)('a renewal %s ends: the next need renews again and the person stays signed in', async (_name, arrange) => {
  const { page, sheet, openReleaseNotes, signedIn, session } = await signedInOnMovableClock();
  const sent = await arrange(page);
  expireAccessTokenOf(session);
  await openReleaseNotes();
  await expect.poll(sent, { timeout: 30_000 }).toBe(true);
  // Past the renewal's wait for its answer: it gives up, and the next need renews again.
  await page.clock.runFor(RENEWAL_ANSWER_WAIT_MS + 2_000);
  await sheet.getByText(userMenuMessages.releaseNotesFailed).waitFor({ timeout: 30_000 });
  expect(session.revoked).toBe(false);
  await page.keyboard.press('Escape');
  await sheet.waitFor({ state: 'hidden' });

  await openReleaseNotes();
  await sheet.getByText(RELEASE_NOTES[0]!.title).waitFor({ timeout: 30_000 });
  expect(session.revoked).toBe(false);
  const renewed = (await storedSession(page))!;
  expect(renewed.refresh_token).not.toBe(signedIn.refresh_token);
  expect(renewed.refresh_token).toBe(session.refreshToken);
  expect(new URL(page.url()).pathname).toBe('/panel/chat');
  await page.close();
});

test('signing out while the renewal is answered late ends the session the renewal brings', async () => {
  const { page, menu, openReleaseNotes, signedIn, session } = await signedInOnMovableClock();
  run.service.faults.holdAnswerNext({ ...REFRESH, ms: LATE_ANSWER_MS });
  expireAccessTokenOf(session);
  await openReleaseNotes();
  await expect.poll(() => rotated(session, signedIn.refresh_token), { timeout: 30_000 }).toBe(true);
  const successor = session.accessToken;
  // Past the callers' eight-second wait, the answer still held.
  await page.clock.runFor(9_000);
  await page.keyboard.press('Escape');

  await menu.click();
  await page.getByRole('menuitem', { name: 'خروج' }).click();
  await page.waitForURL(/\/auth\/login\/psw$/, { timeout: 60_000 });
  await expect.poll(() => session.revoked, { timeout: 30_000 }).toBe(true);
  expect(await profileStatus(successor)).toBe(401);
  expect(await storedSession(page)).toBeNull();
  await page.close();
});

test('a reload while the renewal is on its way keeps the person signed in', async () => {
  const { page, menu, sheet, openReleaseNotes, signedIn, session } = await signedInOnMovableClock();
  run.service.faults.holdAnswerNext({ ...REFRESH, ms: NEVER_MS });
  expireAccessTokenOf(session);
  await openReleaseNotes();
  // The service rotated the token; the reload cuts its answer off.
  await expect.poll(() => rotated(session, signedIn.refresh_token), { timeout: 30_000 }).toBe(true);
  await page.reload();
  await menu.waitFor();
  await openReleaseNotes();
  await sheet.getByText(RELEASE_NOTES[0]!.title).waitFor({ timeout: 30_000 });
  expect(session.revoked).toBe(false);
  expect((await storedSession(page))?.refresh_token).toBe(session.refreshToken);
  expect(new URL(page.url()).pathname).toBe('/panel/chat');
  await page.close();
});

test('nothing failed in the pages and no request left 127.0.0.1', () => {
  expect(run.pageErrors).toEqual([]);
  expect(run.guard.refused).toEqual([]);
});
