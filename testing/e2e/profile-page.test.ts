// The account profile page in a real browser against the test service: a new avatar through the
// cropper, saved and still there after a reload (the picture it replaced removed from storage),
// a refused password change with the service's Persian error, the integration key kept, and two
// theme choices in a row from the user menu, each shown at once and kept.
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { ERROR_CODE_MESSAGES } from '../../web/app/contracts/messages.ts';
import { kitMessages } from '../../web/app/kit/messages.ts';
import { profileMessages as text } from '../../web/app/profile/messages.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback, type LoopbackGuard } from './harness/loopback-guard.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { WEB_DIST } from './harness/static-site.ts';

const PICTURE = resolve(import.meta.dirname, '../../config/icons/128x128.png');

let service: TestService;
let browser: TestBrowser;
let guard: LoopbackGuard;
let page: Page;
const consoleLines: string[] = [];
const errors: string[] = [];
vi.setConfig({ testTimeout: 90_000 });

beforeAll(async () => {
  [service, browser] = await Promise.all([startTestService({ webRoot: WEB_DIST }), launchBrowser()]);
  guard = await guardLoopback(browser.context);
  page = await browser.context.newPage();
  page.on('console', (message) => consoleLines.push(message.text()));
  page.on('pageerror', (error) => errors.push(error.message));
  await setUpServerAndSignIn(page, service.origin, demo());
  await page.goto(`${service.origin}/account/profile`);
  await page.getByRole('tab', { name: text.tabProfile }).waitFor();
});
afterAll(async () => {
  await browser?.close();
  await service?.close();
});

const demo = () => service.users[0]!;
const storedAvatar = () => service.sessions.user(demo().id)?.avatarUrl ?? null;

async function chooseAndCrop(): Promise<void> {
  await page.getByTestId('avatar-file').setInputFiles(PICTURE);
  const cropper = page.getByRole('dialog', { name: text.cropTitle });
  await cropper.waitFor();
  await cropper.getByRole('slider').press('ArrowLeft');
  const confirm = cropper.getByRole('button', { name: text.cropConfirm });
  await expect.poll(() => confirm.isEnabled()).toBe(true);
  await confirm.click();
  await page.getByText(text.avatarUploaded).last().waitFor();
}

async function save(): Promise<void> {
  await page.getByRole('button', { name: text.save }).click();
  await page.getByText(text.profileSaved).last().waitFor();
}

const shownAvatar = () =>
  page.evaluate(() => {
    const image = document.querySelector<HTMLImageElement>('[data-slot="entity-avatar"] img');
    return image && image.complete ? { src: image.src, width: image.naturalWidth } : null;
  });

test('a new avatar goes through the cropper, is saved, survives a reload and replaces the old one in storage', async () => {
  await chooseAndCrop();
  expect(storedAvatar()).toBeNull();
  await save();
  const first = storedAvatar();
  expect(first).toMatch(new RegExp(`^${service.origin}/storage/avatars/`));
  await page.reload();
  await page.getByRole('tab', { name: text.tabProfile }).waitFor();
  await expect.poll(shownAvatar).toEqual({ src: first, width: 512 });

  await chooseAndCrop();
  // Until the form is saved the profile still names the first picture, which is still stored.
  expect([storedAvatar(), (await fetch(first!)).status]).toEqual([first, 200]);
  await save();
  const second = storedAvatar();
  expect(second).not.toBe(first);
  expect((await fetch(second!)).headers.get('content-type')).toBe('image/webp');
  // The picture the saved profile no longer names is removed right after the save.
  await expect.poll(async () => (await fetch(first!)).status).toBe(404);
});

test('a wrong current password shows the service’s error and nothing of the request reaches the console', async () => {
  await page.getByRole('tab', { name: text.tabSecurity }).click();
  expect(await page.getByRole('switch').evaluateAll((switches) => switches.map((item) => item.getAttribute('aria-checked')))).toEqual(['false', 'false']);
  await page.getByRole('button', { name: text.passwordTitle }).click();
  const dialog = page.getByRole('dialog', { name: text.passwordTitle });
  await dialog.getByLabel(text.currentPassword).fill('not-the-password-1');
  await dialog.getByLabel(text.newPassword, { exact: true }).fill('brandnew-pass-7');
  await dialog.getByLabel(text.confirmPassword).fill('brandnew-pass-7');
  await dialog.getByRole('button', { name: text.passwordSubmit }).click();
  await page.getByText(ERROR_CODE_MESSAGES.VALIDATION_FAILED).waitFor();
  expect(await dialog.isVisible()).toBe(true);
  expect(consoleLines.join('\n')).not.toMatch(/not-the-password-1|brandnew-pass-7/);
  await dialog.getByRole('button', { name: text.passwordCancel }).click();
});

test('the integration key is saved and read back after a reload', async () => {
  await page.getByRole('tab', { name: text.tabIntegration }).click();
  await page.getByRole('switch', { name: text.quendorEnable }).click();
  await page.getByLabel(text.apiKeyLabel).fill('qk-123');
  await page.getByRole('button', { name: text.save }).click();
  await page.getByText(text.integrationsSaved).waitFor();
  await page.reload();
  await page.getByRole('tab', { name: text.tabIntegration }).click();
  await expect.poll(() => page.getByLabel(text.apiKeyLabel).inputValue()).toBe('qk-123');
  expect(guard.refused).toEqual([]);
  expect(errors).toEqual([]);
});

test('two theme choices in a row each show at once and stay, and both reach the profile', async () => {
  await page.goto(`${service.origin}/account/profile`);
  await page.getByRole('tab', { name: text.tabProfile }).waitFor();
  // Every theme the page root wears from here on, passing ones included.
  await page.evaluate(() => {
    const themeOf = (classes: string | null) => (classes?.split(' ').includes('dark') ? 'dark' : 'light');
    const worn = [themeOf(document.documentElement.className)];
    (window as unknown as { themesWorn: () => string[] }).themesWorn = () => [...worn, themeOf(document.documentElement.className)];
    new MutationObserver((records) => {
      for (const record of records) worn.push(themeOf(record.oldValue));
    }).observe(document.documentElement, { attributes: true, attributeFilter: ['class'], attributeOldValue: true });
  });
  const themesWorn = async () => {
    const worn = await page.evaluate(() => (window as unknown as { themesWorn: () => string[] }).themesWorn());
    return worn.filter((theme, index) => theme !== worn[index - 1]);
  };
  const choose = async (label: string, theme: 'dark' | 'light') => {
    const saved = page.waitForResponse((answer) => answer.request().method() === 'PATCH' && new URL(answer.url()).pathname === '/v1/me');
    await page.locator('[data-slot="user-menu-trigger"]').first().click();
    await page.getByRole('menuitem', { name: kitMessages.themeMenu }).click();
    await page.getByRole('menuitemradio', { name: label }).click();
    await saved;
    await expect.poll(() => service.sessions.user(demo().id)?.theme).toBe(theme);
  };
  await choose(kitMessages.themeDark, 'dark');
  await choose(kitMessages.themeLight, 'light');
  const worn = await themesWorn();
  expect(worn.slice(worn.indexOf('dark'))).toEqual(['dark', 'light']);
  expect(errors).toEqual([]);
});

test('a stored address that is not valid does not block a save; a picture left unsaved is removed on leaving', async () => {
  const account = service.sessions.user(demo().id)!;
  const address = account.email;
  account.email = 'not-an-address';
  try {
    await page.goto(`${service.origin}/account/profile`);
    await page.getByRole('tab', { name: text.tabProfile }).waitFor();
    const name = page.getByLabel(text.fullNameLabel);
    await name.fill('کاربر نمونه دوم');
    await save();
    expect(service.sessions.user(demo().id)?.fullName).toBe('کاربر نمونه دوم');

    const saved = storedAvatar();
    await chooseAndCrop();
    const unsaved = await page.evaluate(() => document.querySelector<HTMLImageElement>('[data-slot="entity-avatar"] img')?.src ?? '');
    expect(unsaved).toMatch(new RegExp(`^${service.origin}/storage/avatars/`));
    expect(unsaved).not.toBe(saved);
    // Away through the app, as a link would go, without saving.
    await page.evaluate(() => {
      history.pushState({}, '', '/panel/chat');
      dispatchEvent(new PopStateEvent('popstate'));
    });
    await expect.poll(async () => (await fetch(unsaved)).status).toBe(404);
    expect([storedAvatar(), (await fetch(saved!)).status]).toEqual([saved, 200]);
  } finally {
    account.email = address;
  }
});
