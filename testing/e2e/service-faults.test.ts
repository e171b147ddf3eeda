// The application's pages in a real browser against a test service that answers badly: a
// cut-off JSON body, a captive portal's HTML page, an answer slower than the time limit. Each
// road ends with the session as it was and a Persian message on screen.
import type { Page } from 'playwright-core';
import { beforeEach, expect, test, vi } from 'vitest';
import { NETWORK_ERROR_MESSAGE, TIMEOUT_ERROR_MESSAGE, UNEXPECTED_ERROR_MESSAGE } from '../../web/app/contracts/messages.ts';
import { userMenuMessages } from '../../web/app/user-menu/messages.ts';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import type { FaultMatch } from '../service/faults.ts';
import { RELEASE_NOTES } from '../service/areas/changelog.ts';
import { storedSession } from './harness/stored-session.ts';
import { webAppRun } from './harness/web-app-run.ts';

// The slow cases wait out the pages' eight-second limits.
vi.setConfig({ testTimeout: 120_000 });
const PAST_THE_LIMIT_MS = 9000;
// A renewal's answer that comes after the page stopped waiting for it, its request still open.
const LATE_ANSWER_MS = 10_000;

const run = webAppRun();

beforeEach(() => run.service.faults.clear());

// Discovery tells only whether it found the organisation; the service's own answers tell a
// reached service that answered unreadably from one that never answered.
type BadAnswer = [name: string, arrange: (match: FaultMatch) => void, discoveryText: string, serviceText: string];
const BAD_ANSWERS: BadAnswer[] = [
  [
    'a cut-off JSON body',
    (match) => run.service.faults.answerNext({ ...match, body: '{"accessToken":"qat_x","refreshTo' }),
    NETWORK_ERROR_MESSAGE,
    UNEXPECTED_ERROR_MESSAGE,
  ],
  [
    "a captive portal's HTML page",
    (match) => run.service.faults.answerNext({ ...match, body: '<!doctype html><title>Wi-Fi</title><p>Sign in to continue', contentType: 'text/html' }),
    NETWORK_ERROR_MESSAGE,
    UNEXPECTED_ERROR_MESSAGE,
  ],
  [
    'an answer slower than the limit',
    (match) => {
      run.service.faults.delayNext({ ...match, ms: PAST_THE_LIMIT_MS });
      run.service.faults.dropNext(match);
    },
    TIMEOUT_ERROR_MESSAGE,
    TIMEOUT_ERROR_MESSAGE,
  ],
];

async function freshPage(): Promise<Page> {
  const page = await run.openPage();
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.goto(`${run.service.origin}/assets/fonts/OFL.txt`);
  await page.evaluate(() => localStorage.clear());
  return page;
}

const demo = () => run.service.users[0]!;

async function findServer(page: Page): Promise<void> {
  await page.getByLabel('آدرس میزبان').fill(DEMO_ORGANIZATION.domain);
  await page.getByRole('button', { name: 'بررسی و ورود' }).click();
}

async function signIn(page: Page): Promise<void> {
  await page.getByRole('textbox', { name: 'نام کاربری' }).fill(demo().email);
  await page.getByLabel('رمز عبور', { exact: true }).fill(demo().password);
  await page.getByRole('button', { name: 'ورود', exact: true }).click();
}

test('discovery and sign-in that answer badly show the Persian text, and the form works again', async () => {
  const page = await freshPage();
  await page.goto(`${run.service.origin}/`);
  await page.waitForURL(/\/auth\/server-setup$/);

  for (const [name, arrange, text] of BAD_ANSWERS) {
    arrange({ path: '/api/runtime-config' });
    await findServer(page);
    await page.getByRole('alert').filter({ hasText: text }).waitFor({ timeout: 15_000 });
    expect(await page.getByRole('button', { name: 'بررسی و ورود' }).isEnabled(), name).toBe(true);
  }
  await findServer(page);
  await page.getByText('برای اتصال به این سرور وارد حساب کاربری خود شوید').waitFor();

  for (const [name, arrange, , text] of BAD_ANSWERS) {
    arrange({ path: '/v1/auth/login', method: 'POST' });
    await signIn(page);
    await page.locator('[data-slot="form-root-error"]').filter({ hasText: text }).waitFor({ timeout: 15_000 });
    expect(await page.getByRole('button', { name: 'ورود', exact: true }).isEnabled(), name).toBe(true);
    expect(await storedSession(page), name).toBeNull();
  }
  await signIn(page);
  await page.waitForURL(/\/panel\/chat$/);
  expect((await storedSession(page))?.user?.id).toBe(demo().id);
  await page.close();
});

// A fresh page signed in through the pages, with the user menu's release notes at hand: opening
// them asks for the profile, so a renewal is due whenever the access token has expired.
async function signedInWithReleaseNotes() {
  const page = await freshPage();
  await page.goto(`${run.service.origin}/`);
  await page.waitForURL(/\/auth\/server-setup$/);
  await findServer(page);
  await signIn(page);
  await page.waitForURL(/\/panel\/chat$/);
  const menu = page.locator('[data-slot="app-rail"]').getByRole('button', { name: demo().fullName! });
  const sheet = page.getByRole('dialog', { name: userMenuMessages.releaseNotesTitle });
  const openReleaseNotes = async () => {
    await menu.click();
    await page.getByRole('menuitem', { name: /تغییرات نسخه/ }).click();
  };
  return { page, menu, sheet, openReleaseNotes };
}

test('a refresh that answers badly keeps the session, shows the Persian text, and the next one renews it', async () => {
  const { page, menu, sheet, openReleaseNotes } = await signedInWithReleaseNotes();
  const signedIn = await storedSession(page);

  for (const [name, arrange] of BAD_ANSWERS) {
    // A fresh page that has loaded the profile.
    await page.goto(`${run.service.origin}/panel/chat`);
    await menu.waitFor();
    const before = (await storedSession(page))!;
    run.service.sessions.expireAccessToken(before.access_token);
    // Every refresh meanwhile answers badly: the page's own refetches (on focus, say) may ask first.
    arrange({ path: '/v1/auth/refresh', method: 'POST', times: 100 });
    await openReleaseNotes();
    await sheet.getByText(userMenuMessages.releaseNotesFailed).waitFor({ timeout: 30_000 });
    expect(await storedSession(page), name).toEqual(before);
    expect(new URL(page.url()).pathname, name).toBe('/panel/chat');
    run.service.faults.clear();
  }
  // No bad answer spent the refresh token: the next refresh renews the session.
  await page.goto(`${run.service.origin}/panel/chat`);
  await openReleaseNotes();
  await sheet.getByText(RELEASE_NOTES[0]!.title).waitFor();
  const renewed = await storedSession(page);
  expect(renewed?.user?.id).toBe(demo().id);
  expect(renewed?.refresh_token).not.toBe(signedIn?.refresh_token);
  await page.close();
});

test('a renewal answered after the page stopped waiting is kept: the person stays signed in and the next renewal works', async () => {
  const { page, sheet, openReleaseNotes } = await signedInWithReleaseNotes();
  const before = (await storedSession(page))!;
  const session = run.service.sessions.sessionsOf(demo().id).find((candidate) => candidate.accessToken === before.access_token)!;

  // The service rotates the token at once and answers past the page's limit.
  run.service.sessions.expireAccessToken(before.access_token);
  run.service.faults.holdAnswerNext({ path: '/v1/auth/refresh', method: 'POST', ms: LATE_ANSWER_MS });
  await openReleaseNotes();
  const outcome = async () => {
    if (session.revoked) return 'the service ended the session';
    const stored = await storedSession(page);
    if (stored === null) return 'signed out';
    return stored.refresh_token !== before.refresh_token && stored.refresh_token === session.refreshToken ? 'the answer is stored' : 'waiting';
  };
  await expect.poll(outcome, { timeout: 60_000 }).toBe('the answer is stored');
  expect(new URL(page.url()).pathname).toBe('/panel/chat');

  // The next renewal sends the refresh token of the late answer, and the service takes it.
  const kept = (await storedSession(page))!;
  run.service.sessions.expireAccessToken(kept.access_token);
  await page.goto(`${run.service.origin}/panel/chat`);
  await openReleaseNotes();
  await sheet.getByText(RELEASE_NOTES[0]!.title).waitFor();
  expect(session.revoked).toBe(false);
  const renewed = await storedSession(page);
  expect(renewed?.refresh_token).not.toBe(kept.refresh_token);
  expect(renewed?.refresh_token).toBe(session.refreshToken);
  expect(new URL(page.url()).pathname).toBe('/panel/chat');
  await page.close();
});

test('nothing failed in the pages and no request left 127.0.0.1', () => {
  expect(run.pageErrors).toEqual([]);
  expect(run.guard.refused).toEqual([]);
});
