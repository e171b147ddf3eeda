// The administration and account security pages in real browsers against the test service: the
// administrator ends another browser's session, adds a person with a generated password who must
// then change it, and builds a group whose member additions partly conflict.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { accountSecurityMessages as security } from '../../web/app/account-security/messages.ts';
import { adminMessages as admin } from '../../web/app/admin/messages.ts';
import { signInResponseSchema } from '../../web/app/contracts/auth.ts';
import { ERROR_CODE_MESSAGES } from '../../web/app/contracts/messages.ts';
import { directoryUserPageSchema, groupPageSchema } from '../../web/app/contracts/people.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback, type LoopbackGuard } from './harness/loopback-guard.ts';
import { setUpServerAndSignIn, submitPasswordForm } from './harness/sign-in.ts';
import { WEB_DIST } from './harness/static-site.ts';

let service: TestService;
let first: TestBrowser;
let second: TestBrowser;
let guards: LoopbackGuard[];
let adminPage: Page;
let otherPage: Page;
const consoleLines: string[] = [];
const errors: string[] = [];
vi.setConfig({ testTimeout: 120_000 });

const NEW_PERSON = { fullName: 'سارا محمدی', email: 'sara@demo.qiro.test' };

function watch(page: Page): Page {
  page.on('console', (message) => consoleLines.push(message.text()));
  page.on('pageerror', (error) => errors.push(error.message));
  return page;
}

beforeAll(async () => {
  [service, first, second] = await Promise.all([startTestService({ webRoot: WEB_DIST }), launchBrowser(), launchBrowser()]);
  guards = await Promise.all([guardLoopback(first.context), guardLoopback(second.context)]);
  await first.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: service.origin });
  adminPage = watch(await first.context.newPage());
  otherPage = watch(await second.context.newPage());
  await Promise.all([setUpServerAndSignIn(adminPage, service.origin, demoAdmin()), setUpServerAndSignIn(otherPage, service.origin, demoAdmin())]);
});
afterAll(async () => {
  await Promise.all([first?.close(), second?.close()]);
  await service?.close();
});

const demoAdmin = () => service.users[0]!;
const toast = (page: Page, text: string) => page.locator('[data-sonner-toast]').filter({ hasText: text }).first();

async function serviceCall(method: string, path: string, body?: unknown): Promise<Response> {
  const login = await fetch(`${service.origin}/v1/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: demoAdmin().email, password: demoAdmin().password }),
  });
  const { accessToken } = signInResponseSchema.parse(await login.json());
  return fetch(`${service.origin}${path}`, {
    method,
    headers: { Authorization: `Bearer ${accessToken}`, ...(body ? { 'Content-Type': 'application/json' } : {}) },
    ...(body ? { body: JSON.stringify(body) } : {}),
  });
}

test('ending the other browser’s session from the sessions page signs that browser out', async () => {
  await adminPage.goto(`${service.origin}/account/sessions`);
  const rows = adminPage.locator('li[data-session-id]');
  await rows.nth(1).waitFor();
  expect(await rows.count()).toBe(2);
  expect(await rows.first().getAttribute('data-current')).toBe('true');
  await adminPage.getByRole('button', { name: security.signOutOthers }).waitFor();

  await adminPage.getByRole('button', { name: security.endSessionOf('وب روی Linux') }).click();
  const dialog = adminPage.getByRole('alertdialog', { name: security.endTitle });
  await dialog.getByRole('button', { name: security.endConfirm }).click();
  await toast(adminPage, security.sessionEnded).waitFor();
  await rows.nth(1).waitFor({ state: 'detached' });
  expect(await adminPage.getByRole('button', { name: security.signOutOthers }).count()).toBe(0);

  await otherPage.reload();
  await otherPage.waitForURL(/\/auth\/login\/psw$/);
});

test('an added person signs in with the generated password and must change it', async () => {
  await adminPage.goto(`${service.origin}/account/users`);
  await adminPage.locator(`tr[data-user-email="${demoAdmin().email}"]`).waitFor();
  await adminPage.getByRole('button', { name: admin.addUser }).click();
  const dialog = adminPage.getByRole('dialog', { name: admin.addUserTitle });
  await dialog.getByLabel(admin.fieldName).fill(NEW_PERSON.fullName);
  await dialog.getByRole('button', { name: admin.generatePassword }).click();
  await toast(adminPage, admin.emailFirst).waitFor();
  await dialog.getByLabel(admin.fieldEmail).fill(NEW_PERSON.email);
  await dialog.getByRole('button', { name: admin.generatePassword }).click();
  await toast(adminPage, admin.generatedAndCopied).waitFor();
  const password = await dialog.getByLabel(admin.fieldPassword).inputValue();
  expect(password).toMatch(/^[A-HJ-NP-Za-km-z2-9!@#$%&*]{16}$/);
  const copied = await adminPage.evaluate(() => navigator.clipboard.readText());
  expect(copied.split('\n').slice(-2)).toEqual([`Username: ${NEW_PERSON.email}`, `Password: ${password}`]);

  await dialog.getByRole('button', { name: admin.addUser }).click();
  await toast(adminPage, admin.userAdded).waitFor();
  await adminPage.locator(`tr[data-user-email="${NEW_PERSON.email}"]`).waitFor();
  // The administrator's own row offers no temporary password; the new person's does.
  const actionsOf = async (email: string) => {
    await adminPage.locator(`tr[data-user-email="${email}"]`).getByRole('button').last().click();
    const items = await adminPage.getByRole('menuitem').allTextContents();
    await adminPage.keyboard.press('Escape');
    return items;
  };
  expect(await actionsOf(demoAdmin().email)).toEqual([admin.edit, admin.remove]);
  expect(await actionsOf(NEW_PERSON.email)).toEqual([admin.edit, admin.changePassword, admin.remove]);

  await submitPasswordForm(otherPage, { email: NEW_PERSON.email, password });
  await otherPage.waitForURL(/\/auth\/change-password-required$/);
  expect(consoleLines.join('\n')).not.toContain(password);
});

async function chooseInPicker(page: Page, names: string[]) {
  await page.getByRole('combobox').filter({ hasText: admin.usersPlaceholder }).click();
  for (const name of names) {
    await page.getByPlaceholder(admin.usersSearchPlaceholder).fill(name);
    await page.getByRole('option').filter({ has: page.getByText(name, { exact: true }) }).click();
  }
  await page.keyboard.press('Escape');
}

test('a group named in Persian gets a path of its own; three additions where one conflicts warn with two of three', async () => {
  const created: unknown[] = [];
  adminPage.on('request', (request) => {
    if (request.method() === 'POST' && new URL(request.url()).pathname === '/v1/groups') created.push(request.postDataJSON());
  });
  await adminPage.goto(`${service.origin}/account/groups`);
  await adminPage.getByRole('button', { name: admin.addGroup }).click();
  const wizard = adminPage.getByRole('dialog', { name: admin.createGroupTitle });
  await wizard.getByRole('option', { name: 'کاربر تازه' }).click();
  await wizard.getByRole('button', { name: 'بعدی' }).click();
  await wizard.getByLabel(admin.groupNameLabel).fill('تیم طراحی');
  await wizard.getByRole('button', { name: admin.createGroupSubmit }).click();
  await toast(adminPage, admin.groupCreated).waitFor();
  expect(created).toEqual([{ name: 'تیم طراحی', description: null, path: expect.stringMatching(/^g-[0-9a-f-]{36}$/) }]);
  const row = adminPage.locator('tr[data-group-name="تیم طراحی"]');
  await row.getByText(admin.memberCount(1)).waitFor();

  await row.getByRole('button').last().click();
  await adminPage.getByRole('menuitem', { name: admin.manageMembers }).click();
  const members = adminPage.getByRole('dialog', { name: admin.membersTitle('تیم طراحی') });
  await members.getByText(admin.shownMembers(1, 1)).waitFor();
  const colleagues = ['همکار ۱', 'همکار ۲', 'همکار ۳'];
  await chooseInPicker(adminPage, colleagues);

  // Another administrator adds the second colleague meanwhile.
  const [group] = groupPageSchema.parse(await (await serviceCall('GET', '/v1/groups?search=طراحی')).json()).items;
  const people = directoryUserPageSchema.parse(await (await serviceCall('GET', '/v1/users?limit=100')).json()).items;
  const taken = people.find((person) => person.fullName === colleagues[1])!;
  expect((await serviceCall('POST', `/v1/groups/${group!.id}/members`, { userId: taken.id, role: 'reader' })).status).toBe(201);

  await members.getByRole('button', { name: admin.addMembers(3) }).click();
  await toast(adminPage, admin.membersAddedPartly(2, 3)).waitFor();
  await toast(adminPage, ERROR_CODE_MESSAGES.CONFLICT).waitFor();
  await members.getByText(admin.shownMembers(4, 4)).waitFor();

  expect(guards.flatMap((guard) => guard.refused)).toEqual([]);
  expect(errors).toEqual([]);
});

test('a new API key is shown in full once and kept nowhere in the browser afterwards', async () => {
  await adminPage.goto(`${service.origin}/account/api-keys`);
  await adminPage.getByText(security.noKeys).waitFor();
  await adminPage.getByRole('button', { name: security.createKey }).click();
  const dialog = adminPage.getByRole('dialog', { name: security.createTitle });
  await dialog.getByLabel(security.fieldName).waitFor();
  // An administrator may grant all five permissions.
  await expect.poll(() => dialog.getByRole('checkbox').count(), { timeout: 10_000 }).toBe(5);
  await dialog.getByLabel(security.fieldName).fill('کلید گزارش');
  await dialog.getByRole('button', { name: security.createConfirm }).click();
  const created = adminPage.getByRole('dialog', { name: security.createdTitle });
  const plainKey = (await created.getByTestId('created-api-key').textContent()) ?? '';
  expect(plainKey).toMatch(/^qk_/);
  await created.locator('[data-slot="dialog-footer"]').getByRole('button', { name: security.close }).click();

  const row = adminPage.locator('tr[data-key-name="کلید گزارش"]');
  await row.waitFor();
  expect(await adminPage.locator('body').innerText()).not.toContain(plainKey);
  const stored = await adminPage.evaluate(async () => {
    const texts = [JSON.stringify({ ...localStorage }), JSON.stringify({ ...sessionStorage })];
    for (const { name } of await indexedDB.databases()) {
      if (!name) continue;
      const database = await new Promise<IDBDatabase>((resolve, reject) => {
        const opening = indexedDB.open(name);
        opening.onsuccess = () => resolve(opening.result);
        opening.onerror = () => reject(opening.error);
      });
      for (const store of Array.from(database.objectStoreNames)) {
        const rows = await new Promise<unknown[]>((resolve) => {
          const reading = database.transaction(store).objectStore(store).getAll();
          reading.onsuccess = () => resolve(reading.result);
        });
        texts.push(JSON.stringify(rows));
      }
      database.close();
    }
    return texts.join('\n');
  });
  expect(stored).not.toContain(plainKey);
  expect(consoleLines.join('\n')).not.toContain(plainKey);

  await row.getByRole('button', { name: security.revokeKey }).click();
  await adminPage.getByRole('alertdialog', { name: security.revokeTitle }).getByRole('button', { name: security.revokeKey }).click();
  await toast(adminPage, security.keyRevoked).waitFor();
  await row.getByText(security.statusRevoked).waitFor();
});
