// The notification settings page and the bell's notification list in a real browser against the
// test service: a rule changed in the matrix stays after a reload, a messenger is linked through
// its bot token and unlinked again, the mute switch is kept by the service, and an alert followed
// from the list opens its conversation and is marked read.
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test, vi } from 'vitest';
import { notificationListMessages as listText } from '../../web/app/notification-list/messages.ts';
import { notificationSettingsMessages as text } from '../../web/app/notification-settings/messages.ts';
import { NOTIFICATION_CONTROL_PATH } from '../service/areas/notifications-control.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { webAppRun } from './harness/web-app-run.ts';

const run = webAppRun();
let page: Page;
vi.setConfig({ testTimeout: 90_000 });

const demo = () => run.service.users[0]!;
const colleague = () => run.service.users.find((user) => user.id !== demo().id)!;
const book = () => run.service.notificationSettings;
const poll = <T>(read: () => T | Promise<T>) => expect.poll(read, { timeout: 15_000 });
const REPLY_BY_MAIL = `اعلان برای پاسخ جدید — ایمیل`;

beforeAll(async () => {
  page = await run.browser.context.newPage();
  page.on('pageerror', (error) => run.pageErrors.push(error.message));
  await setUpServerAndSignIn(page, run.service.origin, demo());
});

async function openSettings(tab?: string): Promise<void> {
  await page.goto(`${run.service.origin}/account/notifications`);
  await page.getByRole('heading', { name: text.pageTitle }).waitFor();
  if (tab) await page.getByRole('tab', { name: tab }).click();
}

const cell = (label: string) => page.getByRole('switch', { name: label, exact: true });

describe('the channel matrix', () => {
  test('a rule switched on is sent, kept by the service and shown again after a reload', async () => {
    await openSettings();
    await cell(REPLY_BY_MAIL).waitFor();
    expect(await cell(REPLY_BY_MAIL).getAttribute('aria-checked')).toBe('false');
    // No messenger is linked yet: no Bale column.
    expect(await page.getByRole('columnheader', { name: 'بله' }).count()).toBe(0);

    await cell(REPLY_BY_MAIL).click();
    await poll(() => book().person(demo().id).preferences.overrides).toEqual([{ eventKind: 'mail.reply.received', channelId: 'email', enabled: true }]);

    await page.reload();
    await cell(REPLY_BY_MAIL).waitFor();
    await poll(() => cell(REPLY_BY_MAIL).getAttribute('aria-checked')).toBe('true');

    // Back to the default: the override goes.
    await cell(REPLY_BY_MAIL).click();
    await poll(() => book().person(demo().id).preferences.overrides).toEqual([]);
  });

  test('a mandatory rule is shown on and cannot be switched', async () => {
    await openSettings();
    const mandatory = cell('اعلان\u200cهای مدیریت — ایمیل');
    await mandatory.waitFor();
    expect(await mandatory.getAttribute('aria-checked')).toBe('true');
    expect(await mandatory.isDisabled()).toBe(true);
  });

  test('a refused change puts the switch back', async () => {
    await openSettings();
    await cell(REPLY_BY_MAIL).waitFor();
    run.service.faults.failNext({ method: 'PUT', path: '/v1/notifications/me/preferences', code: 'VALIDATION_FAILED' });
    await cell(REPLY_BY_MAIL).click();
    await poll(() => cell(REPLY_BY_MAIL).getAttribute('aria-checked')).toBe('false');
    expect(book().person(demo().id).preferences.overrides).toEqual([]);
  });
});

describe('messenger accounts', () => {
  test('Bale is linked through the bot token, adds its column, and is unlinked again', async () => {
    await openSettings(text.tabs.messengers);
    await page.getByText(text.noneLinked).waitFor();
    const bale = page.locator('[data-messenger="bale"]');
    await bale.getByRole('button', { name: text.connect }).click();

    const dialog = page.getByRole('dialog', { name: text.linkTitle('بله') });
    await dialog.getByText(text.linkWaiting).waitFor();
    const shownToken = await dialog.locator('[data-slot="link-token"]').textContent();
    expect(await dialog.locator('[data-slot="link-qr"]').count()).toBe(1);

    // The person presses Start in the bot with the token shown; the dialog's polling finds the link.
    const started = await fetch(`${run.service.origin}${NOTIFICATION_CONTROL_PATH}/messenger-starts`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ token: shownToken, chatId: '987654321' }),
    });
    expect(started.status).toBe(200);
    await dialog.getByText(text.linkDone).waitFor({ timeout: 15_000 });
    await dialog.getByRole('button', { name: text.close }).last().click();
    await bale.getByText(text.linkedBadge).waitFor();
    await bale.getByText('987654321').waitFor();

    await page.getByRole('tab', { name: text.tabs.organization }).click();
    await page.getByRole('columnheader', { name: 'بله' }).waitFor();

    await page.getByRole('tab', { name: text.tabs.messengers }).click();
    // A switch the service fails to keep is told once, by the switch itself.
    run.service.faults.failNext({ method: 'PATCH', path: '/v1/notifications/me/messengers/bale', code: 'SERVICE_UNAVAILABLE' });
    await bale.getByRole('switch', { name: text.enableLabel('بله') }).click();
    const toasts = page.locator('[data-sonner-toast][data-type="error"]');
    await toasts.first().waitFor();
    await poll(() => bale.getByRole('switch', { name: text.enableLabel('بله') }).isEnabled()).toBe(true);
    expect(await toasts.allTextContents()).toEqual([text.updateFailed]);
    expect(book().person(demo().id).links.get('bale')?.isEnabled).toBe(true);
    await bale.getByRole('switch', { name: text.enableLabel('بله') }).click();
    await bale.getByText(text.disabledBadge).waitFor();
    expect(book().person(demo().id).links.get('bale')?.isEnabled).toBe(false);

    await bale.getByRole('button', { name: text.disconnect }).click();
    await page.getByText(text.disconnected('بله')).waitFor();
    await bale.getByRole('button', { name: text.connect }).waitFor();
    expect(book().person(demo().id).links.get('bale')?.linked).toBe(false);
  });
});

describe('the mute switch of the user menu', () => {
  test('is kept by the service', async () => {
    await openSettings();
    await page.locator('[data-slot="user-menu-trigger"]').first().click();
    const mute = page.getByRole('menuitem', { name: text.mute });
    await poll(() => mute.getAttribute('aria-disabled')).toBeNull();
    await mute.click();
    await poll(() => book().person(demo().id).settings.dndEnabled).toBe(true);
    await poll(() => mute.getByRole('switch').getAttribute('aria-checked')).toBe('true');
    await page.keyboard.press('Escape');
  });
});

describe('the notification list', () => {
  test('an alert followed from the bell opens its conversation and is marked read', async () => {
    const group = run.service.chat.store.createGroup(colleague().id, { type: 'group', name: 'گروه اعلان', memberIds: [demo().id] });
    const older = book().addAlert(demo().id, { kind: 'mail.reply.received', target: { type: 'alert-list' }, title: 'پاسخ قدیمی' });
    const alert = book().addAlert(demo().id, {
      kind: 'chat.group.invited',
      target: { type: 'chat-conversation', conversationId: group.id },
      title: 'Conversation invitation',
      excerpt: 'به گروه اعلان دعوت شدید',
    });
    await page.goto(`${run.service.origin}/panel/chat`);
    // The rail and the side panel each carry a bell; the one in sight is used.
    const bell = page.locator('[data-slot="notification-bell"]:visible').first();
    await bell.getByText('۲').waitFor({ timeout: 15_000 });

    await bell.click();
    const card = page.locator(`[data-alert-id="${alert.id}"]`);
    await card.getByText('دعوت به گفتگو', { exact: true }).first().waitFor();
    expect(await card.getAttribute('data-unread')).toBe('true');
    expect(await page.locator(`[data-alert-id="${older.id}"]`).count()).toBe(1);

    await card.click();
    await page.waitForURL(`**/panel/chat/${group.id}`);
    await poll(() => book().person(demo().id).alerts.find((item) => item.id === alert.id)?.readAt ?? null).not.toBeNull();
    await bell.getByText('۱').waitFor();

    await bell.click();
    await poll(() => page.locator(`[data-alert-id="${alert.id}"]`).getAttribute('data-unread')).toBeNull();
    await page.getByRole('button', { name: listText.markAll }).click();
    await poll(() => book().person(demo().id).alerts.every((item) => item.readAt !== null)).toBe(true);
    await poll(() => bell.locator('[role="status"]').count()).toBe(0);
  });

});

test('no page error was thrown', () => {
  expect(run.pageErrors).toEqual([]);
});
