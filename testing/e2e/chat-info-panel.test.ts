// The conversation information panel in a real browser against the test service: members added
// and removed by an administrator, a plain member's read-only panel, a refusal that changes
// nothing, the edit dialog's limits and changed fields, muting, and a direct conversation's
// shared content.
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test, vi } from 'vitest';
import { infoPanelMessages as text } from '../../web/app/chat/info-panel/messages.ts';
import { chatListMessages as listText, chatPageMessages as pageText } from '../../web/app/chat/messages.ts';
import { ERROR_CODE_MESSAGES } from '../../web/app/contracts/messages.ts';
import { profileMessages as cropText } from '../../web/app/profile/messages.ts';
import { makePng } from '../service/areas/chat-sample-media.ts';
import { seedLongHistory } from '../service/areas/chat-seed.ts';
import type { TestService } from '../service/server.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { webAppRun } from './harness/web-app-run.ts';

const run = webAppRun();
let service: TestService;
let page: Page;
vi.setConfig({ testTimeout: 90_000, hookTimeout: 90_000 });
const SLOW = { timeout: 20_000 };
const PICTURE = resolve(import.meta.dirname, '../../config/icons/128x128.png');

const me = () => service.users[0]!;
const peer = () => service.users[1]!;
const peerName = () => peer().fullName ?? '';
const members = (conversationId: string) =>
  service.chat.store.members(conversationId, me().id, 100).items.map((member) => member.userId);

beforeAll(async () => {
  service = run.service;
  page = await run.openPage();
  await setUpServerAndSignIn(page, service.origin, me());
});

const panel = () => page.locator('[data-slot="info-panel"]');
const memberRow = (userId: string) => panel().locator(`[data-member-id="${userId}"]`);
async function openPanel(conversationId: string) {
  await page.goto(`${service.origin}/panel/chat/${conversationId}`);
  await page.locator(`[data-slot="conversation-view"][data-conversation-id="${conversationId}"]`).waitFor();
  await page.locator('[data-slot="conversation-view"]:visible').getByRole('button', { name: pageText.more }).click();
  await panel().waitFor();
}

describe('conversation information panel', () => {
  test('an administrator adds a member from the directory and removes one after confirming', async () => {
    const group = service.chat.store.createGroup(me().id, { type: 'group', name: 'تیم طراحی', memberIds: [] }).id;
    await openPanel(group);
    await memberRow(me().id).getByText(text.you).waitFor();
    await panel().getByRole('button', { name: text.addMember }).click();
    const dialog = page.locator('[data-slot="add-member-dialog"]');
    await dialog.getByRole('option', { name: peerName() }).click();
    await page.getByText(text.memberAdded(peerName())).waitFor();
    await memberRow(peer().id).waitFor();
    expect(members(group)).toContain(peer().id);

    await memberRow(peer().id).hover();
    await memberRow(peer().id).getByRole('button', { name: text.removeNamed(peerName()) }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: text.remove }).click();
    await page.getByText(text.memberRemoved(peerName())).waitFor();
    await memberRow(peer().id).waitFor({ state: 'detached' });
    expect(members(group)).toEqual([me().id]);
  });

  test('a plain member sees no pencil, no add or remove buttons and no delete footer, but may leave', async () => {
    const group = service.chat.store.createGroup(peer().id, { type: 'group', name: 'گروه دیگران', memberIds: [me().id] }).id;
    await openPanel(group);
    await memberRow(peer().id).getByText(text.adminBadge).waitFor();
    await panel().getByRole('button', { name: listText.leaveOf('گروه') }).waitFor();
    for (const name of [text.editInfo, text.addMember, text.removeNamed(peerName()), text.removeNamed('گروه')]) {
      expect(await panel().getByRole('button', { name }).count(), name).toBe(0);
    }
  });

  test('a system administrator who is a plain member of a channel may edit it, manage members, delete it and set the flag', async () => {
    const store = service.chat.store;
    const channel = store.createGroup(me().id, { type: 'channel', name: 'کانال خبر', memberIds: [peer().id] }).id;
    store.setMemberRole(channel, me().id, 'member');
    store.setMemberRole(channel, peer().id, 'admin');
    await openPanel(channel);
    await memberRow(peer().id).getByText(text.adminBadge).waitFor();
    for (const name of [text.addMember, text.removeNamed(peerName()), text.removeNamed('کانال')]) {
      expect(await panel().getByRole('button', { name }).count(), name).toBe(1);
    }
    await panel().getByRole('button', { name: text.editInfo }).click();
    const dialog = page.locator('[data-slot="edit-conversation-dialog"]');
    await dialog.getByRole('switch').click();
    await dialog.getByRole('button', { name: text.save }).click();
    await page.getByText(text.updated).waitFor();
    expect(store.listConversations(me().id, undefined, 100).items.find((item) => item.id === channel)?.isOfficial).toBe(true);
  });

  test('a removal the service refuses shows its text and changes nothing', async () => {
    const group = service.chat.store.createGroup(me().id, { type: 'group', name: 'گروه پشتیبانی', memberIds: [peer().id] }).id;
    await openPanel(group);
    await memberRow(peer().id).waitFor();
    service.chat.store.setMemberRole(group, me().id, 'member');
    await memberRow(peer().id).hover();
    await memberRow(peer().id).getByRole('button', { name: text.removeNamed(peerName()) }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: text.remove }).click();
    await page.getByText(ERROR_CODE_MESSAGES.FORBIDDEN).waitFor();
    expect(await memberRow(peer().id).count()).toBe(1);
    expect(members(group)).toContain(peer().id);
  });

  test('a 90-character name is refused in the dialog; changing only the description sends only it', async () => {
    const group = service.chat.store.createGroup(me().id, { type: 'group', name: 'گروه اسناد', memberIds: [peer().id] }).id;
    const update = vi.spyOn(service.chat.store, 'update');
    await openPanel(group);
    await panel().getByRole('button', { name: text.editInfo }).click();
    const dialog = page.locator('[data-slot="edit-conversation-dialog"]');
    const save = dialog.getByRole('button', { name: text.save });
    const name = dialog.getByRole('textbox', { name: text.name });
    await name.fill('ن'.repeat(90));
    await dialog.getByText(text.tooLong(80)).waitFor();
    await dialog.getByText('90/80').waitFor();
    expect(await save.isDisabled()).toBe(true);
    await name.fill('گروه اسناد');
    expect(await save.isDisabled()).toBe(true);
    await dialog.getByRole('textbox', { name: new RegExp(text.description) }).fill('  اسناد قراردادها  ');
    await save.click();
    await page.getByText(text.updated).waitFor();
    await dialog.waitFor({ state: 'detached' });
    expect(update.mock.calls.map(([id, , fields]) => [id, fields])).toEqual([[group, { description: 'اسناد قراردادها' }]]);
    update.mockRestore();
    await panel().getByText('اسناد قراردادها').waitFor();
  });

  test('an avatar goes through the cropper and is uploaded at once, then removed; a non-image is refused', async () => {
    const store = service.chat.store;
    const group = store.createGroup(me().id, { type: 'group', name: 'گروه چهره', memberIds: [peer().id] }).id;
    const avatarAt = () => store.listConversations(me().id, undefined, 100).items.find((item) => item.id === group)?.avatarUrl ?? null;
    await openPanel(group);
    await panel().getByRole('button', { name: text.editInfo }).click();
    const dialog = page.locator('[data-slot="edit-conversation-dialog"]');
    const input = dialog.getByTestId('edit-avatar-file');
    await input.setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('not a picture') });
    await page.getByText(listText.avatarNotImage).waitFor();
    await input.setInputFiles(PICTURE);
    const cropper = page.getByRole('dialog', { name: cropText.cropTitle });
    const confirm = cropper.getByRole('button', { name: cropText.cropConfirm });
    await expect.poll(() => confirm.isEnabled(), SLOW).toBe(true);
    await confirm.click();
    await page.getByText(text.avatarUpdated).waitFor();
    await expect.poll(avatarAt, SLOW).not.toBeNull();
    expect((await fetch(avatarAt()!)).headers.get('content-type')).toMatch(/^image\//);
    await dialog.getByRole('button', { name: text.removeAvatar }).click();
    await page.getByText(text.avatarRemoved).waitFor();
    expect(avatarAt()).toBeNull();
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
  });

  test('muting from the panel turns the list badge grey with the bell when new messages come', async () => {
    const store = service.chat.store;
    const quiet = store.createGroup(me().id, { type: 'group', name: 'گروه بی‌صدا', memberIds: [peer().id] }).id;
    const other = store.createGroup(me().id, { type: 'group', name: 'گروه دیگر', memberIds: [peer().id] }).id;
    await openPanel(quiet);
    await panel().getByRole('button', { name: listText.mute }).click();
    await page.getByRole('menuitem', { name: listText.muteChoices.oneHour }).click();
    await page.getByText(listText.muted).waitFor();
    await expect.poll(() => store.listConversations(me().id, undefined, 100).items.find((item) => item.id === quiet)?.membership?.mutedUntil, SLOW).not.toBeNull();
    await page.keyboard.press('Escape');
    await page.goto(`${service.origin}/panel/chat/${other}`);
    const row = page.locator(`[data-slot="conversation-list"] [data-conversation-id="${quiet}"]`);
    await row.waitFor();
    store.send(quiet, peer().id, { content: '<p>تازه</p>' });
    await row.locator('[data-slot="unread-badge"]').waitFor(SLOW);
    await row.getByRole('img', { name: listText.mutedIcon }).waitFor();
    expect(await row.locator('[data-slot="unread-badge"]').getAttribute('class')).toContain('bg-muted-foreground');
  });

  test("a direct conversation's overview counts its links and files", async () => {
    const store = service.chat.store;
    const direct = store.createDirect(me().id, peer().id).id;
    const file = (id: string, fileName: string, category: string, mimeType: string) => ({
      id,
      fileName,
      category,
      mimeType,
      fileSize: 2048,
      url: `${service.origin}/storage/chat-attachments/${id}`,
    });
    store.send(direct, peer().id, { content: '<p>گزارش (https://example.org/report), و https://example.org/report</p>' });
    store.send(direct, me().id, { content: '<p><a href="https://docs.example.org/a">سند</a></p>' }, [file('f1', 'قرارداد.pdf', 'file', 'application/pdf')]);
    store.send(direct, peer().id, { content: '<p></p>' }, [file('f2', 'خنده.gif', 'image', 'image/gif'), file('f3', 'آهنگ.mp3', 'audio', 'audio/mpeg')]);
    const shared = store.createGroup(peer().id, { type: 'group', name: 'گروه مشترک', memberIds: [me().id] }).id;
    store.createGroup(me().id, { type: 'group', name: 'گروه بی‌ربط', memberIds: [] });
    await openPanel(direct);
    const tile = (section: string) => panel().locator(`[data-slot="shared-overview"] [data-section="${section}"] [data-slot="section-count"]`);
    await expect.poll(() => tile('links').innerText(), SLOW).toBe(text.itemCount('۲'));
    expect(await tile('files').innerText()).toBe(text.itemCount('۲'));
    expect(await tile('gifs').innerText()).toBe(text.itemCount('۱'));
    expect(await tile('visual').innerText()).toBe(text.itemCount('۰'));
    await panel().locator('[data-section="links"]').click();
    const links = panel().locator('[data-slot="shared-section"] a');
    expect(await links.evaluateAll((anchors) => anchors.map((anchor) => [anchor.getAttribute('href'), anchor.getAttribute('target')]))).toEqual([
      ['https://docs.example.org/a', '_blank'],
      ['https://example.org/report', '_blank'],
    ]);
    await panel().getByRole('button', { name: text.back }).click();
    await panel().locator('[data-section="groups"]').click();
    const groups = panel().locator('[data-slot="shared-section"]');
    await groups.getByText('گروه مشترک').waitFor(SLOW);
    expect(await groups.getByText('گروه بی‌ربط').count()).toBe(0);
    await groups.getByText('گروه مشترک').click();
    await expect.poll(() => page.url()).toBe(`${service.origin}/panel/chat/${shared}`);
    await panel().waitFor({ state: 'detached' });
  });

  test("a direct conversation's photo opens in the chat's viewer from its section", async () => {
    const store = service.chat.store;
    const direct = store.createDirect(me().id, peer().id).id;
    const photo = service.chat.attachments.adopt(peer().id, { fileName: 'منظره.png', mimeType: 'image/png', bytes: makePng(64, 32, [40, 120, 200]) }, service.origin, { width: 64, height: 32 });
    service.chat.attachments.markClaimed([photo.id]);
    store.send(direct, peer().id, { content: '<p></p>' }, [photo]);
    await openPanel(direct);
    await panel().locator('[data-section="visual"]').click();
    await panel().getByRole('button', { name: text.openNamed('منظره.png') }).click();
    const viewer = page.locator('.yarl__portal_open');
    await expect.poll(() => viewer.locator('.yarl__slide_current img').getAttribute('src'), SLOW).toContain(`${service.origin}/storage/chat-attachments/${photo.id}/${me().id}/`);
    await page.keyboard.press('Escape');
    await viewer.waitFor({ state: 'detached', ...SLOW });
  });

  test('a history longer than 20 pages is read only that far, and the counts say there is more', async () => {
    const store = service.chat.store;
    const colleague = service.users.find((user) => user.email === 'leila@demo.qiro.test')!;
    const direct = store.createDirect(me().id, colleague.id).id;
    seedLongHistory(store, direct, [me().id, colleague.id], 30 * 50);
    await openPanel(direct);
    const tile = (section: string) => panel().locator(`[data-slot="shared-overview"] [data-section="${section}"] [data-slot="section-count"]`);
    await expect.poll(() => tile('files').innerText(), { timeout: 60_000 }).toBe(`${text.itemCount('۴۰')}+`);
    const pages = service.requests.filter((request) => request.path === `/v1/chat/conversations/${direct}/messages`);
    expect(pages).toHaveLength(20);
  });

  test('no page error was thrown and nothing left the machine', () => {
    expect(run.pageErrors).toEqual([]);
    expect(run.guard.refused).toEqual([]);
  });
});
