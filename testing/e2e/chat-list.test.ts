// The conversation list in a real browser against the test service: order and badges, folders,
// the saved-messages placeholder, the people search, a timed mute and the guarded delete; and the
// unread count in the page title, kept when a late discovery renames the organisation.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { chatListMessages as text } from '../../web/app/chat/messages.ts';
import { RUNTIME_CONFIG_KEY } from '../../web/app/runtime/runtime-config.ts';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback, type LoopbackGuard } from './harness/loopback-guard.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { WEB_DIST } from './harness/static-site.ts';

let service: TestService;
let browser: TestBrowser;
let guard: LoopbackGuard;
let page: Page;
const errors: string[] = [];
const ids = { busy: '', archived: '', quiet: '' };
vi.setConfig({ testTimeout: 90_000, hookTimeout: 90_000 });

beforeAll(async () => {
  [service, browser] = await Promise.all([startTestService({ webRoot: WEB_DIST }), launchBrowser()]);
  guard = await guardLoopback(browser.context);
  const [me, peer] = service.users;
  const store = service.chat.store;
  ids.quiet = store.createGroup(me!.id, { type: 'group', name: 'گروه آرام', memberIds: [peer!.id] }).id;
  store.send(ids.quiet, me!.id, { content: '<p class="note">یادداشت</p>' });
  ids.archived = store.createGroup(me!.id, { type: 'group', name: 'گروه بایگانی', memberIds: [peer!.id] }).id;
  store.send(ids.archived, peer!.id, { content: '<p>قدیمی</p>' });
  store.setState(ids.archived, me!.id, { isArchived: true });
  ids.busy = store.createGroup(me!.id, { type: 'group', name: 'گروه شلوغ', memberIds: [peer!.id] }).id;
  for (let index = 0; index < 150; index += 1) store.send(ids.busy, peer!.id, { content: `<p>پیام ${index}</p>` });
  page = await browser.context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  await setUpServerAndSignIn(page, service.origin, me!);
});
afterAll(async () => {
  await browser?.close();
  await service?.close();
});

const list = () => page.locator('[data-slot="conversation-list"]');
const rowTitles = () => list().locator('[data-conversation-id] .font-medium').allInnerTexts();
const row = (id: string) => list().locator(`[data-conversation-id="${id}"]`);
const search = () => page.getByRole('textbox', { name: text.search });
const folder = (name: string) => page.getByRole('tab', { name });
const savedRequests = () => service.requests.filter((request) => request.method === 'POST' && request.path === '/v1/chat/me/saved-conversation');

describe('conversation list', () => {
  test('newest activity first, saved messages last, 150 unread as ۹۹+, the archived group only under its tab', async () => {
    await expect.poll(rowTitles).toEqual(['گروه شلوغ', 'گروه آرام', text.savedMessages]);
    expect(await row(ids.busy).locator('[data-slot="unread-badge"]').innerText()).toBe('۹۹+');
    expect(await row(ids.busy).locator('[data-slot="unread-badge"]').getAttribute('dir')).toBe('ltr');
    await folder(text.folders.archived).click();
    await expect.poll(rowTitles).toEqual(['گروه بایگانی']);
    await folder(text.folders.groups).click();
    await expect.poll(rowTitles).toEqual(['گروه شلوغ', 'گروه آرام']);
    await folder(text.folders.all).click();
  });

  test('the search matches message text, not markup, and lists oneself first under people', async () => {
    await search().fill('note');
    await page.getByText(text.nothingFound).waitFor();
    await search().fill('یادداشت');
    await expect.poll(rowTitles).toEqual(['گروه آرام']);
    await search().fill('کاربر');
    await page.getByRole('heading', { name: text.people }).waitFor();
    const people = list().locator('[data-person-id]');
    expect(await people.first().getAttribute('data-person-id')).toBe(service.users[0]!.id);
    expect(await people.first().innerText()).toContain(text.savedMessages);
    expect(await people.nth(1).innerText()).toContain(text.startChat);
    await search().fill('');
  });

  test('opening the saved-messages placeholder makes the conversation once', async () => {
    await list().getByText(text.savedMessages).click();
    await expect.poll(() => page.url()).toMatch(/\/panel\/chat\/[0-9a-f-]{36}$/);
    const savedUrl = page.url();
    await page.goto(`${service.origin}/panel/chat`);
    await list().getByText(text.savedMessages).click();
    await expect.poll(() => page.url()).toBe(savedUrl);
    expect(savedRequests()).toHaveLength(1);
  });

  test('a one-hour mute shows the bell and a grey badge and is stored at the service', async () => {
    await row(ids.busy).click({ button: 'right' });
    await page.getByRole('menuitem', { name: text.mute }).hover();
    await page.getByRole('menuitem', { name: text.muteChoices.oneHour }).click();
    await row(ids.busy).getByRole('img', { name: text.mutedIcon }).waitFor();
    expect(await row(ids.busy).locator('[data-slot="unread-badge"]').getAttribute('class')).toContain('bg-muted-foreground');
    const until = Date.parse(service.chat.store.listConversations(service.users[0]!.id, undefined, 100).items.find((item) => item.id === ids.busy)!.membership!.mutedUntil!);
    expect(Math.abs(until - (Date.now() + 3_600_000))).toBeLessThan(60_000);
  });

  test('the delete button waits for the exact name, then the group is gone', async () => {
    await row(ids.quiet).click({ button: 'right' });
    await page.getByRole('menuitem', { name: text.deleteOf('گروه') }).click();
    const dialog = page.getByRole('dialog', { name: text.deleteTitle('گروه آرام') });
    const confirm = dialog.getByRole('button', { name: text.deleteOf('گروه') });
    await dialog.getByRole('textbox').fill('گروه آرا');
    expect(await confirm.isDisabled()).toBe(true);
    await dialog.getByRole('textbox').fill('  گروه آرام ');
    await confirm.click();
    await row(ids.quiet).waitFor({ state: 'detached' });
    expect(service.chat.store.isMember(ids.quiet, service.users[0]!.id)).toBe(false);
  });

  test('a long name and a long preview truncate inside the panel; no row is pushed out', async () => {
    const [me, peer] = service.users;
    const long = service.chat.store.createGroup(me!.id, { type: 'group', name: 'گروهی با نامی بسیار بسیار طولانی که در هیچ ستونی در یک سطر جا نمی‌شود', memberIds: [peer!.id] });
    service.chat.store.send(long.id, me!.id, { content: `<p>${'پیش‌نمایش_بی_فاصله_'.repeat(8)}</p>` });
    await page.reload();
    await row(long.id).waitFor();
    const panel = (await page.locator('[data-slot="sidebar-scroll-body"]').boundingBox())!;
    for (const shown of await list().locator('button[data-conversation-id]').all()) {
      const box = (await shown.boundingBox())!;
      expect([box.x >= panel.x - 0.5, box.x + box.width <= panel.x + panel.width + 0.5]).toEqual([true, true]);
    }
    const avatar = (await row(long.id).locator('[data-slot="entity-avatar"]').first().boundingBox())!;
    expect(avatar.x + avatar.width).toBeLessThanOrEqual(panel.x + panel.width + 0.5);
  });

  test('the unread count stays in the title when discovery answers late with a new organisation name', async () => {
    // The page starts from a stored name; discovery, held back, brings the organisation's own.
    await page.evaluate((key) => {
      const stored = JSON.parse(localStorage.getItem(key)!) as { appEnvTitle: string };
      localStorage.setItem(key, JSON.stringify({ ...stored, appEnvTitle: 'نام پیشین' }));
    }, RUNTIME_CONFIG_KEY);
    service.faults.delayNext({ path: '/api/runtime-config', ms: 3_000 });
    await page.reload();
    // The count is drawn well before discovery answers, and stays once it has.
    await page.waitForFunction(
      (name) => /^\(\S+\) QiroDesk \| /.test(document.title) && document.title.endsWith(`| ${name}`),
      DEMO_ORGANIZATION.title,
      { timeout: 15_000 },
    );
  });

  test('no page error was thrown and nothing left the machine', () => {
    expect(errors).toEqual([]);
    expect(guard.refused).toEqual([]);
  });
});
