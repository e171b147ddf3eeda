// Files between the chat and my space in a real browser: the composer's paper clip attaches a copy
// of a drive file that then goes out with the message, and an attachment another member sent is
// saved from the message's menu into a folder of my space.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { composerMessages as composerText } from '../../web/app/chat/messages.ts';
import { driveMessages } from '../../web/app/drive/messages.ts';
import { transferMessages as text } from '../../web/app/drive/transfers/messages.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback } from './harness/loopback-guard.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { WEB_DIST } from './harness/static-site.ts';

let service: TestService;
let browser: TestBrowser;
let page: Page;
let groupId = '';
const errors: string[] = [];
vi.setConfig({ testTimeout: 120_000, hookTimeout: 90_000 });
const SLOW = { timeout: 20_000 };

const me = () => service.users[0]!;
const peer = () => service.users[1]!;
const view = () => page.locator('[data-slot="conversation-view"]:visible');
const bytesOf = (attachmentId: string) => service.chat.attachments.file(attachmentId)?.bytes.toString('utf8');
const nodesIn = (parentId: string | null) =>
  [...service.drive.nodes.values()].filter((node) => node.ownerId === me().id && node.parentId === parentId).map((node) => [node.name, node.bytes?.toString('utf8')]);

beforeAll(async () => {
  [service, browser] = await Promise.all([startTestService({ webRoot: WEB_DIST }), launchBrowser()]);
  await guardLoopback(browser.context);
  groupId = service.chat.store.createGroup(me().id, { type: 'group', name: 'پرونده‌ها', memberIds: [peer().id] }).id;
  service.drive.seedFor(me().id);
  page = await browser.context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  await setUpServerAndSignIn(page, service.origin, me());
  await page.goto(`${service.origin}/panel/chat/${groupId}`);
  await view().waitFor();
});
afterAll(async () => {
  await browser?.close();
  await service?.close();
});

describe('chat and my space', () => {
  test('a drive file picked through the paper clip arrives as a ready attachment and goes out with the message', async () => {
    const folder = service.drive.addFolder(me().id, null, 'اسناد');
    service.drive.addFile(me().id, folder.id, 'plan.txt', 'text/plain', Buffer.from('plan bytes'));
    const gone = service.drive.addFile(me().id, folder.id, 'old.txt', 'text/plain', Buffer.from('old'));

    await view().locator('[data-slot="composer-attach"]').click();
    await page.getByRole('menuitem', { name: text.fromMySpace }).click();
    const picker = page.getByRole('dialog', { name: text.pickerTitle });
    await picker.getByRole('button', { name: 'اسناد' }).click();
    await picker.getByRole('checkbox', { name: 'plan.txt' }).click();
    await picker.getByRole('checkbox', { name: 'old.txt' }).click();
    // Removed elsewhere while ticked: its copy fails, the other still arrives.
    service.drive.remove(me().id, gone.id);
    await picker.getByRole('button', { name: text.addFiles('۲') }).click();
    await picker.waitFor({ state: 'detached' });
    await page.getByText(composerText.mySpaceFailed('۱')).waitFor(SLOW);
    const chips = view().locator('[data-slot="composer-attachments"] li');
    await chips.first().waitFor(SLOW);
    expect(await chips.evaluateAll((items) => items.map((item) => [item.getAttribute('data-status'), item.getAttribute('title')]))).toEqual([['done', 'plan.txt']]);

    await view().locator('[data-slot="composer-send"]').click();
    await expect.poll(() => service.chat.store.messageLog(groupId).at(-1)?.attachments.map((attachment) => attachment.fileName), SLOW).toEqual(['plan.txt']);
    const sent = service.chat.store.messageLog(groupId).at(-1)!;
    expect([sent.senderId, bytesOf(sent.attachments[0]!.id)]).toEqual([me().id, 'plan bytes']);
    // A copy: the drive keeps its file.
    expect(nodesIn(folder.id)).toEqual([['plan.txt', 'plan bytes']]);
  });

  test("another member's attachment is saved from the message menu into a chosen folder", async () => {
    const target = service.drive.addFolder(me().id, null, 'دریافتی');
    const upload = service.chat.attachments.adopt(peer().id, { fileName: 'minutes.txt', mimeType: 'text/plain', bytes: Buffer.from('minutes bytes') }, service.origin);
    service.chat.attachments.markClaimed([upload.id]);
    const message = service.chat.store.send(groupId, peer().id, { content: '<p>صورت‌جلسه</p>' }, [upload]);
    await page.reload();

    const bubble = view().locator(`[data-message-id="${message.id}"]`);
    await bubble.waitFor(SLOW);
    await bubble.click({ button: 'right' });
    await page.locator('[data-slot="message-context-menu"]').getByRole('menuitem', { name: text.saveOne }).click();
    const dialog = page.getByRole('dialog', { name: text.saveTitle });
    await dialog.getByLabel(driveMessages.pickerSearchLabel).fill('دریافتی');
    await dialog.getByRole('radio', { name: `${driveMessages.mySpace} / دریافتی` }).click();
    await expect(dialog.getByLabel(text.targetName('minutes.txt')).inputValue()).resolves.toBe('minutes.txt');
    await dialog.getByRole('button', { name: text.saveTitle }).click();
    await page.getByText(text.saved).waitFor(SLOW);
    await dialog.waitFor({ state: 'detached' });
    expect(nodesIn(target.id)).toEqual([['minutes.txt', 'minutes bytes']]);
    expect(errors).toEqual([]);
  });
});
