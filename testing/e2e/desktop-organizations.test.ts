// The desktop host's organisation screens in a real browser: the host's bridge is a stand-in
// that keeps the organisation list the way the host does; everything else is the application
// against the test service.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { DEMO_ORGANIZATION, SECOND_ORGANIZATION } from '../service/demo.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { hostState, installDesktopHostStandIn } from './harness/desktop-host-stand-in.ts';
import { guardLoopback, type LoopbackGuard } from './harness/loopback-guard.ts';
import { WEB_DIST } from './harness/static-site.ts';

vi.setConfig({ testTimeout: 120_000 });

let service: TestService;
let browser: TestBrowser;
let guard: LoopbackGuard;
const errors: string[] = [];

beforeAll(async () => {
  [service, browser] = await Promise.all([startTestService({ webRoot: WEB_DIST }), launchBrowser()]);
  guard = await guardLoopback(browser.context);
});
afterAll(async () => {
  await browser?.close();
  await service?.close();
});

const personOf = (domain: string) => service.users.find((user) => user.email.endsWith(`@${domain}`) && !user.mustChangePassword)!;

async function signInOnWizard(scope: ReturnType<Page['locator']> | Page, domain: string): Promise<void> {
  await scope.getByLabel('آدرس میزبان').fill(domain);
  await scope.getByRole('button', { name: 'بررسی و ورود' }).click();
  await scope.getByText('برای اتصال به این سرور وارد حساب کاربری خود شوید').waitFor();
  const person = personOf(domain);
  await scope.getByRole('textbox', { name: 'نام کاربری' }).fill(person.email);
  await scope.getByLabel('رمز عبور', { exact: true }).fill(person.password);
  await scope.getByRole('button', { name: 'ورود', exact: true }).click();
}

// A page on empty storage with the host's stand-in, signed in through the wizard to the demo
// organisation.
async function signedInToDemoOnEmptyStorage(): Promise<Page> {
  const page = await browser.context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.goto(`${service.origin}/assets/fonts/OFL.txt`);
  await page.evaluate(() => localStorage.clear());
  await installDesktopHostStandIn(page);
  await page.goto(`${service.origin}/`);
  await page.waitForURL(/\/auth\/server-setup$/);
  await signInOnWizard(page, DEMO_ORGANIZATION.domain);
  await page.waitForURL(/\/panel\/chat$/);
  return page;
}

function railMenu(page: Page, name: string) {
  return page.locator('[data-slot="app-rail"]').getByRole('button', { name });
}

test('adds a second organisation from the user menu, switches back to the first and to the second again', async () => {
  const page = await signedInToDemoOnEmptyStorage();
  const first = personOf(DEMO_ORGANIZATION.domain);
  await railMenu(page, first.fullName!).waitFor();
  await expect.poll(async () => (await hostState(page)).active).toBe(DEMO_ORGANIZATION.domain);

  // One organisation: the menu lists it, with no delete button for the active one.
  await railMenu(page, first.fullName!).click();
  const menu = page.getByRole('menu');
  await menu.getByText('سرورها').waitFor();
  expect(await menu.getByRole('menuitem', { name: 'اجرای خودکار' }).isVisible()).toBe(true);
  expect(await menu.getByRole('menuitem', { name: /دانلود اپلیکیشن دسکتاپ/ }).count()).toBe(0);
  expect(await menu.getByRole('button', { name: `حذف ${DEMO_ORGANIZATION.title}` }).count()).toBe(0);
  await menu.getByRole('button', { name: 'افزودن سرور' }).click();

  const dialog = page.getByRole('dialog', { name: 'افزودن سرور' });
  await dialog.waitFor();
  const reloaded = page.waitForEvent('load');
  await signInOnWizard(dialog, SECOND_ORGANIZATION.domain);
  await reloaded;
  const second = personOf(SECOND_ORGANIZATION.domain);
  await railMenu(page, second.fullName!).waitFor();
  const afterAdd = await hostState(page);
  expect(afterAdd.profiles.map((profile) => profile.organizationId).sort()).toEqual([DEMO_ORGANIZATION.domain, SECOND_ORGANIZATION.domain]);
  expect(afterAdd.active).toBe(SECOND_ORGANIZATION.domain);
  // Each organisation keeps its own session.
  const sessions = await page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('qiro-desk.session')).sort());
  expect(sessions).toEqual([`qiro-desk.session:${DEMO_ORGANIZATION.domain}`, `qiro-desk.session:${SECOND_ORGANIZATION.domain}`]);

  // Back to the first through the menu.
  await railMenu(page, second.fullName!).click();
  expect(await page.getByRole('menuitem', { name: `خروج از ${SECOND_ORGANIZATION.title}` }).isVisible()).toBe(true);
  const back = page.waitForEvent('load');
  await page.getByRole('menuitem', { name: DEMO_ORGANIZATION.title }).click();
  await back;
  await railMenu(page, first.fullName!).waitFor();
  expect((await hostState(page)).active).toBe(DEMO_ORGANIZATION.domain);
  expect(new URL(page.url()).pathname).toBe('/panel/chat');

  // And to the second again, still signed in there.
  await railMenu(page, first.fullName!).click();
  const again = page.waitForEvent('load');
  await page.getByRole('menuitem', { name: SECOND_ORGANIZATION.title }).click();
  await again;
  await railMenu(page, second.fullName!).waitFor();
  expect((await hostState(page)).active).toBe(SECOND_ORGANIZATION.domain);

  // To the first once its session is gone: its sign-in page, and nothing of the second person.
  await page.evaluate((key) => localStorage.removeItem(key), `qiro-desk.session:${DEMO_ORGANIZATION.domain}`);
  await railMenu(page, second.fullName!).click();
  await page.getByRole('menuitem', { name: DEMO_ORGANIZATION.title }).click();
  await page.waitForURL(/\/auth\/login\/psw$/);
  await page.getByRole('button', { name: 'ورود', exact: true }).waitFor();
  await page.waitForTimeout(700);
  expect(new URL(page.url()).pathname).toBe('/auth/login/psw');
  expect(await page.getByText(second.fullName!).count()).toBe(0);
  expect((await hostState(page)).active).toBe(DEMO_ORGANIZATION.domain);
  expect(await page.evaluate((key) => localStorage.getItem(key), `qiro-desk.session:${DEMO_ORGANIZATION.domain}`)).toBeNull();
  await page.close();
});

// Signing in again to the organisation one is signed in to, through the add-server dialog: the
// earlier session is ended at the service with its own token, and the sign-in does not wait for
// that. How the service takes that end:
type EarlierSessionEnd = [name: string, arrange: () => void];
const EARLIER_SESSION_ENDS: EarlierSessionEnd[] = [
  // Carried out, never answered.
  ['never answered', () => void service.faults.holdAnswerNext({ path: '/v1/auth/logout', method: 'POST', ms: 600_000 })],
  // Not carried out: the earlier session is kept for the next sign-out.
  ['refused by a failure', () => service.faults.failNext({ path: '/v1/auth/logout', method: 'POST', code: 'INTERNAL_ERROR' })],
];

test.each(EARLIER_SESSION_ENDS)('signing in again from the add-server dialog, its earlier session ended %s, finishes at once and leaves that session ended after the next sign-out', async (_name, arrange) => {
  const page = await signedInToDemoOnEmptyStorage();
  const person = personOf(DEMO_ORGANIZATION.domain);
  await railMenu(page, person.fullName!).waitFor();
  const sessionKey = `qiro-desk.session:${DEMO_ORGANIZATION.domain}`;
  const earlier = JSON.parse((await page.evaluate((key) => localStorage.getItem(key), sessionKey))!) as { access_token: string };

  await railMenu(page, person.fullName!).click();
  await page.getByRole('menu').getByRole('button', { name: 'افزودن سرور' }).click();
  const dialog = page.getByRole('dialog', { name: 'افزودن سرور' });
  await dialog.waitFor();
  arrange();
  const reloaded = page.waitForEvent('load');
  await signInOnWizard(dialog, DEMO_ORGANIZATION.domain);
  await reloaded;
  await railMenu(page, person.fullName!).waitFor();
  const now = JSON.parse((await page.evaluate((key) => localStorage.getItem(key), sessionKey))!) as { access_token: string };
  expect(now.access_token).not.toBe(earlier.access_token);

  await railMenu(page, person.fullName!).click();
  await page.getByRole('menuitem', { name: 'خروج' }).click();
  await page.waitForURL(/\/auth\/login\/psw$/);
  const status = async (token: string) => (await fetch(`${service.origin}/v1/me`, { headers: { Authorization: `Bearer ${token}` } })).status;
  await expect.poll(() => status(earlier.access_token), { timeout: 30_000 }).toBe(401);
  expect(await status(now.access_token)).toBe(401);
  await page.close();
});

test('nothing failed in the pages and no request left 127.0.0.1', () => {
  expect(errors).toEqual([]);
  expect(guard.refused).toEqual([]);
});
