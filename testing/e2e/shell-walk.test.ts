// A new person's walk through the application in a real browser against the test service: from
// nothing stored to the panel and back out, on a wide window and on a small one.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import { RELEASE_NOTES } from '../service/areas/changelog.ts';
import { composeMessages } from '../../web/app/mail/compose/messages.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback, type LoopbackGuard } from './harness/loopback-guard.ts';
import { setUpServerAndSignIn as signInOnEmptyStorage, submitPasswordForm } from './harness/sign-in.ts';
import { WEB_DIST } from './harness/static-site.ts';
import { storedSession } from './harness/stored-session.ts';

let service: TestService;
let browser: TestBrowser;
let guard: LoopbackGuard;
const errors: string[] = [];
// Each walk signs in through the whole server setup.
vi.setConfig({ testTimeout: 90_000 });
// Pictures for a person to look at; only taken when asked for.
const shots = process.env.QIRO_SCREENSHOT_DIR;

beforeAll(async () => {
  [service, browser] = await Promise.all([startTestService({ webRoot: WEB_DIST }), launchBrowser()]);
  guard = await guardLoopback(browser.context);
  if (shots) await mkdir(shots, { recursive: true });
});
afterAll(async () => {
  await browser?.close();
  await service?.close();
});

async function freshPage(width: number, height = 900): Promise<Page> {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width, height });
  page.on('pageerror', (error) => errors.push(error.message));
  // Nothing stored: the origin's storage is emptied before the application is opened.
  await page.goto(`${service.origin}/assets/fonts/OFL.txt`);
  await page.evaluate(() => localStorage.clear());
  return page;
}

async function shoot(page: Page, name: string): Promise<void> {
  if (!shots) return;
  await page.waitForTimeout(700);
  await page.screenshot({ path: join(shots, `${name}.png`) });
}

const demo = () => service.users[0]!;
const path = (page: Page) => new URL(page.url()).pathname;

const setUpServerAndSignIn = (page: Page) => signInOnEmptyStorage(page, service.origin, demo());

async function signOutFromRail(page: Page): Promise<void> {
  await page.locator('[data-slot="app-rail"]').getByRole('button', { name: demo().fullName! }).click();
  await page.getByRole('menuitem', { name: 'خروج' }).click();
  await page.waitForURL(/\/auth\/login\/psw$/);
  await page.getByRole('heading', { name: 'ورود به حساب کاربری' }).waitFor();
}

async function releaseNotesAndSignOut(page: Page, openMenu: () => Promise<void>, widthName: string): Promise<void> {
  await openMenu();
  const menu = page.getByRole('menu');
  await menu.waitFor();
  await shoot(page, `user-menu-${widthName}`);
  expect(await menu.getByRole('menuitem', { name: /دانلود اپلیکیشن دسکتاپ/ }).isVisible()).toBe(true);
  await menu.getByRole('menuitem', { name: /تغییرات نسخه/ }).click();
  const sheet = page.getByRole('dialog', { name: 'تغییرات نسخه\u200cها' });
  await sheet.getByText(RELEASE_NOTES[0]!.title).waitFor();
  expect(await sheet.getByText(RELEASE_NOTES[0]!.highlights![0]!).isVisible()).toBe(true);
  expect(await sheet.getByText('۱۴ اردیبهشت ۱۴۰۵').isVisible()).toBe(true);
  await shoot(page, `release-notes-${widthName}`);
  await page.keyboard.press('Escape');
  await sheet.waitFor({ state: 'hidden' });

  // The about page, then back into the panel from its opening button.
  await page.goto(`${service.origin}/about`);
  await page.getByRole('heading', { name: 'همه\u200cچیز در یک QiroDesk' }).waitFor();
  await page.getByRole('button', { name: 'چطور وارد پنل شوم؟' }).click();
  await page.getByText('گزینهٔ بازیابی رمز عبور', { exact: false }).waitFor();
  await page.getByRole('link', { name: 'ورود به پنل' }).first().click();
  await page.waitForURL(/\/panel\/chat$/);

  await openMenu();
  // The toast may come and go while a loaded machine is still drawing the sign-in page.
  const farewell = page.getByText('با موفقیت خارج شدید').waitFor();
  await page.getByRole('menuitem', { name: 'خروج' }).click();
  await Promise.all([page.waitForURL(/\/auth\/login\/psw$/), farewell]);
  await page.getByRole('heading', { name: 'ورود به حساب کاربری' }).waitFor();
  expect(await page.evaluate(() => localStorage.getItem('qiro-desk.session'))).toBeNull();
}

describe('a new person on a wide window', () => {
  test('sets up the server, signs in, reads the release notes and the about page, and signs out', async () => {
    const page = await freshPage(1280);
    await setUpServerAndSignIn(page);
    const rail = page.locator('[data-slot="app-rail"]');
    await rail.getByRole('navigation', { name: 'دسترسی سریع' }).waitFor();
    await rail.locator('[data-rail-item="chat"][aria-current="page"]').waitFor();
    expect(await page.locator('[data-slot="small-screen-header"]').count()).toBe(0);
    // A page loaded by its address keeps the person there.
    await page.goto(`${service.origin}/panel/compose`);
    await page.getByRole('heading', { name: composeMessages.composeTitle }).waitFor();
    expect(path(page)).toBe('/panel/compose');
    await rail.getByRole('button', { name: 'تقویم' }).click();
    await page.waitForURL(/\/panel\/calendar$/);
    await page.getByRole('region', { name: 'تقویم' }).waitFor();
    await shoot(page, 'panel-wide');

    const aboutPopup = page.waitForEvent('popup');
    await rail.getByRole('button', { name: 'کاربر نمونه' }).click();
    await page.getByRole('menuitem', { name: 'درباره QiroDesk' }).click();
    const popup = await aboutPopup;
    expect(new URL(popup.url()).origin).toBe(service.origin);
    await popup.close();

    await releaseNotesAndSignOut(page, () => rail.getByRole('button', { name: 'کاربر نمونه' }).click(), 'wide');
    await shoot(page, 'sign-in-wide');
    await page.close();
  });
});

describe('a new person on a 700-pixel window', () => {
  test('does the same through the small-screen sheet', async () => {
    const page = await freshPage(700);
    await setUpServerAndSignIn(page);
    expect(await page.locator('[data-slot="app-rail"]').count()).toBe(0);
    const header = page.locator('[data-slot="small-screen-header"]');
    await header.getByText('گفتگو').waitFor();

    const openSheet = async () => {
      await header.getByRole('button', { name: 'باز کردن منو' }).click();
      const sheet = page.getByRole('dialog').filter({ has: page.getByRole('navigation', { name: 'دسترسی سریع' }) });
      await sheet.waitFor();
      return sheet;
    };
    let sheet = await openSheet();
    await shoot(page, 'panel-sheet-700');
    await sheet.getByRole('button', { name: 'فضای من' }).click();
    await page.waitForURL(/\/panel\/files$/);
    await sheet.waitFor({ state: 'hidden' });
    await header.getByText('فضای من').waitFor();

    await releaseNotesAndSignOut(
      page,
      async () => {
        sheet = await openSheet();
        await sheet.getByRole('button', { name: /کاربر نمونه/ }).click();
      },
      '700',
    );
    await shoot(page, 'sign-in-700');
    await page.close();
  });
});

describe('other roads in', () => {
  test('a one-time code sent to the mobile number signs in', async () => {
    const page = await freshPage(1280);
    await setUpServerAndSignIn(page);
    // The panel notices the session gone under it and reloads the page on the sign-in form, after
    // removing the person's saved cache; anything opened before that load is cut off by it.
    const signedOutLoad = page.waitForEvent('load', { timeout: 60_000 });
    await page.evaluate(() => localStorage.removeItem('qiro-desk.session'));
    await signedOutLoad;
    expect(path(page)).toBe('/auth/login/psw');
    await page.goto(`${service.origin}/auth/login/psw`);
    await page.getByRole('link', { name: 'ورود با کد یک\u200cبار مصرف' }).click();
    await page.waitForURL(/\/auth\/login\/otp$/);
    await page.getByLabel('شماره موبایل').fill(demo().phone!);
    await page.getByRole('button', { name: 'ارسال کد یک\u200cبار مصرف' }).click();
    await page.getByText(`کد ارسال شده به شماره ${demo().phone} را وارد کنید`).waitFor();
    await page.getByText(/ثانیه تا ارسال مجدد/).waitFor();
    // The first slot takes the focus on its own.
    await page.waitForFunction(() => document.activeElement?.hasAttribute('data-input-otp'));
    const code = service.sessions.codes.oneTimeCode(demo().phone!);
    expect(code).toMatch(/^\d{5}$/);
    await page.keyboard.type(code!);
    await page.getByRole('button', { name: 'تأیید و ورود' }).click();
    await page.waitForURL(/\/panel\/chat$/);
    expect(await page.evaluate(() => localStorage.getItem('otp_state'))).toBeNull();
    await page.close();
  });

  test('a person whose password must change is held on the change page until it is changed', async () => {
    const page = await freshPage(1280);
    const person = service.users.find((user) => user.mustChangePassword)!;
    await page.goto(`${service.origin}/`);
    await page.getByLabel('آدرس میزبان').fill(DEMO_ORGANIZATION.domain);
    await page.keyboard.press('Enter');
    await page.getByRole('textbox', { name: 'نام کاربری' }).fill(person.email);
    await page.getByLabel('رمز عبور', { exact: true }).fill(person.password);
    await page.getByRole('button', { name: 'ورود', exact: true }).click();
    await page.waitForURL(/\/auth\/change-password-required$/);
    await page.goto(`${service.origin}/panel/files`);
    await page.waitForURL(/\/auth\/change-password-required$/);
    await page.getByRole('heading', { name: 'تغییر رمز عبور لازم است' }).waitFor();

    await page.getByLabel('رمز عبور فعلی').fill(person.password);
    await page.getByLabel('رمز عبور جدید', { exact: true }).fill('short');
    await page.getByLabel('تکرار رمز عبور جدید').fill('different');
    await page.getByRole('button', { name: 'تغییر رمز عبور' }).click();
    await page.getByText('رمز عبور باید حداقل ۸ کاراکتر باشد').waitFor();
    await page.getByText('رمز عبور جدید با تکرار آن مطابقت ندارد').waitFor();

    await page.getByLabel('رمز عبور جدید', { exact: true }).fill('a-new-password-1');
    await page.getByLabel('تکرار رمز عبور جدید').fill('a-new-password-1');
    await page.getByRole('button', { name: 'تغییر رمز عبور' }).click();
    await page.waitForURL(/\/panel\/chat$/);
    await page.getByText('رمز عبور با موفقیت تغییر کرد').waitFor();
    await page.close();
  });

  // How the service takes the end of the earlier session that the wizard sends on its own.
  type EarlierSessionEnd = [name: string, arrange: () => void];
  const EARLIER_SESSION_ENDS: EarlierSessionEnd[] = [
    ['answered at once', () => undefined],
    // Not carried out: the earlier session is kept, and the next sign-out ends it.
    ['refused by a failure', () => service.faults.failNext({ path: '/v1/auth/logout', method: 'POST', code: 'INTERNAL_ERROR' })],
  ];

  test.each(EARLIER_SESSION_ENDS)('setting the server up again while signed in, its sign-out %s, and then signing out leaves no working session behind', async (_name, arrange) => {
    const page = await freshPage(1280);
    await setUpServerAndSignIn(page);
    const earlier = (await storedSession(page))!;
    // A stored organisation that no longer reads sends the signed-in person back to the server
    // setup, session and all.
    await page.evaluate(() => {
      localStorage.setItem('qiro-desk:runtime-config', '{"apiBaseUrl":');
      localStorage.setItem('qiro-desk:desktop-tenant-domain', '%%');
    });
    await page.goto(`${service.origin}/panel/chat`);
    await page.waitForURL(/\/auth\/server-setup$/);
    await page.getByLabel('آدرس میزبان').fill(DEMO_ORGANIZATION.domain);
    await page.getByRole('button', { name: 'بررسی و ورود' }).click();
    arrange();
    await submitPasswordForm(page, demo());
    await page.waitForURL(/\/panel\/chat$/);
    expect((await storedSession(page))?.access_token).not.toBe(earlier.access_token);
    await signOutFromRail(page);

    // Through the service's own API: neither token of the earlier session opens anything.
    const profileStatus = async () => (await fetch(`${service.origin}/v1/me`, { headers: { Authorization: `Bearer ${earlier.access_token}` } })).status;
    await expect.poll(profileStatus, { timeout: 30_000 }).toBe(401);
    const renewal = await fetch(`${service.origin}/v1/auth/refresh`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ refreshToken: earlier.refresh_token }),
    });
    expect(renewal.status).toBe(401);
    const keptTokens = async () => {
      const stored = await page.evaluate(() => Object.keys(localStorage).map((key) => `${key}=${localStorage.getItem(key)}`));
      return stored.filter((entry) => entry.includes(earlier.access_token) || entry.includes(earlier.refresh_token) || entry.startsWith('qiro-desk.session'));
    };
    await expect.poll(keptTokens, { timeout: 30_000 }).toEqual([]);
    await page.close();
  });
});

test('nothing failed in the pages and no request left 127.0.0.1', () => {
  expect(errors).toEqual([]);
  expect(guard.refused).toEqual([]);
});
