// The conversation list and the composer in a real browser against the test service: a group made
// through the wizard, a message with a mention and an emoji, a picture and a voice note, one
// upload cancelled while in flight and another retried, and a draft that outlives a reload.
import { randomUUID } from 'node:crypto';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { attachmentMessages as attachmentText } from '../../web/app/chat/attachments/messages.ts';
import { chatListMessages as listText, composerMessages as text } from '../../web/app/chat/messages.ts';
import { kitMessages } from '../../web/app/kit/messages.ts';
import { demoUsers } from '../service/demo.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback, type LoopbackGuard } from './harness/loopback-guard.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { WEB_DIST } from './harness/static-site.ts';

const PICTURE = resolve(import.meta.dirname, '../../config/icons/128x128.png');
const UPLOADS = '/v1/chat/attachments';

let service: TestService;
let browser: TestBrowser;
let guard: LoopbackGuard;
let page: Page;
let files: string;
const errors: string[] = [];
vi.setConfig({ testTimeout: 120_000, hookTimeout: 90_000 });

beforeAll(async () => {
  const people = demoUsers();
  const colleague = { ...people[1]!, id: randomUUID(), email: 'colleague@demo.qiro.test', phone: '09120000009', fullName: 'سارا همکار', mustChangePassword: false };
  [service, browser] = await Promise.all([startTestService({ webRoot: WEB_DIST, users: [...people, colleague] }), launchBrowser({ args: ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'] })]);
  guard = await guardLoopback(browser.context);
  files = await mkdtemp(join(tmpdir(), 'qiro-chat-files-'));
  page = await browser.context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => process.env.QIRO_E2E_CONSOLE && console.log('[page]', message.text()));
  await setUpServerAndSignIn(page, service.origin, me());
});
afterAll(async () => {
  await browser?.close();
  await service?.close();
  if (files) await rm(files, { recursive: true, force: true });
});

const me = () => service.users[0]!;
const newcomer = () => service.users[1]!;
const editor = () => page.locator('[data-slot="composer-editor"]:visible');
const list = () => page.locator('[data-slot="conversation-list"]');
const log = (conversationId: string) => service.chat.store.messageLog(conversationId);
const pendingAttachment = (name: string) => page.locator('[data-slot="attachment-file"], [data-slot="attachment-file-tile"]', { hasText: name });

type Box = { x: number; y: number; width: number; height: number };

const storedDrafts = () =>
  page.evaluate(() => Object.entries(localStorage).filter(([key]) => key.startsWith('qiro-desk.chat.composer-draft.')).map(([, value]) => value));

// The recorder's clock has passed its first second.
async function recordedASecond(): Promise<void> {
  const clock = page.locator('[data-slot="voice-recording"] .tabular-nums');
  await expect.poll(() => clock.textContent(), { timeout: 20_000 }).toMatch(/^(?!00:00)\d\d:\d\d$/);
}

async function clearEditor(): Promise<void> {
  await editor().click();
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Delete');
}

const shots = process.env.QIRO_SCREENSHOT_DIR;

async function shoot(name: string): Promise<void> {
  if (shots) await page.screenshot({ path: join(shots, `${name}.png`) });
}

async function textFile(name: string, body: string): Promise<string> {
  const path = join(files, name);
  await writeFile(path, body);
  return path;
}

async function sendThroughDialog(path: string | string[], title: string): Promise<void> {
  await page.getByLabel('انتخاب فایل از رایانه').setInputFiles(path);
  const dialog = page.locator('[data-slot="attachment-send-dialog"]');
  await dialog.getByRole('heading', { name: title }).waitFor();
  await dialog.locator('[data-slot="send-dialog-send"]').click();
  await dialog.waitFor({ state: 'detached' });
}

async function createGroup(name: string): Promise<string> {
  await page.getByRole('button', { name: listText.newConversation }).first().click();
  const wizard = page.locator('[data-slot="new-conversation-dialog"]');
  await wizard.getByRole('button', { name: listText.groupHint }).click();
  for (const person of [newcomer().fullName!, 'سارا همکار']) await wizard.getByRole('option', { name: person, exact: true }).click();
  await wizard.getByText(listText.selectedCount('۲')).waitFor();
  await wizard.getByRole('button', { name: kitMessages.wizardNext }).click();
  const create = wizard.getByRole('button', { name: listText.create, exact: true });
  await wizard.getByLabel(listText.name, { exact: true }).fill('ت');
  expect(await create.isDisabled()).toBe(true);
  await wizard.getByLabel(listText.name, { exact: true }).fill(name);
  await create.click();
  await expect.poll(() => page.url(), { timeout: 10_000 }).toMatch(/\/panel\/chat\/[0-9a-f-]{36}$/);
  return page.url().split('/').pop()!;
}

describe('chat list and composer', () => {
  let groupId = '';

  test('a group with two members is made through the wizard and listed first', async () => {
    groupId = await createGroup('تیم آزمایش');
    const colleague = service.users.find((user) => user.email === 'colleague@demo.qiro.test')!;
    expect(new Set(service.chat.store.memberIds(groupId))).toEqual(new Set([me().id, newcomer().id, colleague.id]));
    const rows = page.locator('[data-slot="conversation-list"] [data-conversation-id]');
    await expect.poll(() => rows.first().getAttribute('data-conversation-id')).toBe(groupId);
    await expect.poll(() => rows.first().getAttribute('aria-current')).toBe('true');
  });

  test('text with a mention and an emoticon goes out as one message', async () => {
    await editor().click();
    await page.keyboard.type('سلام @تازه');
    const suggestion = page.getByRole('listbox', { name: '@' });
    await suggestion.getByRole('option', { name: newcomer().fullName! }).waitFor();
    await page.keyboard.press('Enter');
    await page.keyboard.type(':) خوش آمدی');
    await page.keyboard.press('Enter');
    await expect.poll(() => log(groupId).length).toBe(1);
    const [sent] = log(groupId);
    expect(sent!.content).toContain(`data-id="${newcomer().id}"`);
    expect(sent!.content).toContain('data-type="mention"');
    expect(sent!.content).toContain('😊 خوش آمدی');
    expect(sent!.content).not.toContain(':)');
    expect((await editor().innerText()).trim()).toBe('');
  });

  test('a picture is re-encoded to WebP and sent with its size and placeholder', async () => {
    await sendThroughDialog(PICTURE, text.dialogTitle.photo!);
    await expect.poll(() => log(groupId).length).toBe(2);
    const [picture] = log(groupId)[1]!.attachments;
    expect(picture).toMatchObject({ fileName: '128x128.webp', mimeType: 'image/webp', category: 'image', width: 128, height: 128, compressed: true });
    expect(typeof picture!.blurhash).toBe('string');
  });

  test('cancelling a dialog send while one file is in flight drops the message and deletes the file already uploaded', async () => {
    service.faults.delayNext({ path: UPLOADS, method: 'POST', ms: 8_000 });
    const uploadedBefore = service.chat.attachments.count;
    // A picture beside the file puts the file in a row of its own, whose ring cancels in any phase.
    const paths = [await textFile('cancelled.txt', 'x'.repeat(2048)), PICTURE];
    await sendThroughDialog(paths, text.dialogTitleMany('۲'));
    const cancelled = pendingAttachment('cancelled.txt');
    await expect.poll(() => cancelled.getAttribute('data-status')).toMatch(/^(uploading|processing)$/);
    const arrived = page.locator('div:has(> [data-slot="attachment-tile"][data-category="image"]) > [data-slot="upload-overlay"]');
    await expect.poll(() => arrived.getAttribute('data-status')).toBe('processing');
    expect(service.chat.attachments.count).toBe(uploadedBefore + 1);
    await cancelled.getByRole('button', { name: attachmentText.cancelUpload }).click();
    await cancelled.waitFor({ state: 'detached' });
    await expect.poll(() => service.chat.attachments.count).toBe(uploadedBefore);
  });

  test('a failed upload is retried and arrives; the cancelled file never reaches a message', async () => {
    service.faults.failNext({ path: UPLOADS, method: 'POST', code: 'INTERNAL_ERROR' });
    await sendThroughDialog(await textFile('retried.txt', 'report'), text.dialogTitle.file!);
    const retried = pendingAttachment('retried.txt');
    await expect.poll(() => retried.getAttribute('data-status')).toBe('error');
    await page.getByText(text.uploadFailed).first().waitFor();
    await page.locator('div:has(> [data-slot="attachment-file-tile"][data-status="error"])').getByRole('button', { name: attachmentText.retry }).click();
    await expect.poll(() => log(groupId).at(-1)?.attachments[0]?.fileName).toBe('retried.txt');

    // The cancelled request is answered late; still no message names its file.
    await page.waitForTimeout(6_000);
    expect(log(groupId).flatMap((message) => message.attachments.map((attachment) => attachment.fileName))).not.toContain('cancelled.txt');
    expect(log(groupId)).toHaveLength(3);
  });

  test('a voice note is recorded from the microphone and sent by itself', async () => {
    await page.getByRole('button', { name: text.record }).click();
    await recordedASecond();
    await page.getByRole('button', { name: text.sendRecording }).click();
    await expect.poll(() => log(groupId).length, { timeout: 15_000 }).toBe(4);
    const [voice] = log(groupId)[3]!.attachments;
    expect(voice).toMatchObject({ category: 'voice', mimeType: expect.stringMatching(/^audio\//) });
    expect(voice!.fileName).toMatch(/^voice-\d+\.(webm|ogg|m4a)$/);
    expect(Number(voice!.durationMs)).toBeGreaterThan(500);
    expect(atob(String(voice!.waveform))).toHaveLength(64);
  });

  test('an unsent message is still in the composer after a reload', async () => {
    await editor().click();
    await page.keyboard.type('پیش‌نویس ارسال‌نشده');
    await expect.poll(storedDrafts, { timeout: 20_000 }).toEqual([expect.stringContaining('>پیش‌نویس ارسال‌نشده</p>')]);
    await page.reload();
    await expect.poll(async () => (await editor().innerText()).trim()).toBe('پیش‌نویس ارسال‌نشده');
    expect(log(groupId)).toHaveLength(4);
  });

  test('a draft too long to keep is announced and the earlier one stays', async () => {
    await editor().click();
    await editor().evaluate((element) => {
      const data = new DataTransfer();
      data.setData('text/plain', 'ب'.repeat(60_000));
      element.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    await page.getByText(text.draftTooLong).waitFor();
    const stored = await storedDrafts();
    expect(stored).toHaveLength(1);
    expect(stored[0]).toContain('>پیش‌نویس ارسال‌نشده</p>');
    expect(stored[0]!.length).toBeLessThan(200);
  });

  test.each([
    ['desktop', 1280, 800],
    ['small screen', 390, 844],
  ])('the composer lays out right to left at %s width', async (name, width, height) => {
    await page.setViewportSize({ width, height });
    const composer = page.locator('[data-slot="message-input"]');
    await composer.waitFor();
    await clearEditor();
    // A voice note held at the service keeps its chip on screen.
    service.faults.delayNext({ path: UPLOADS, method: 'POST', ms: 2_500 });
    const sentBefore = log(groupId).length;
    await page.getByRole('button', { name: text.record }).click();
    await recordedASecond();
    await page.getByRole('button', { name: text.sendRecording }).click();
    const bar = composer.locator('[data-slot="composer-attachments"]');
    await bar.waitFor();
    await editor().click();
    await page.keyboard.type('چیدمان');
    const send = composer.locator('[data-slot="composer-send"]');
    await send.waitFor();
    await shoot(`composer-${name.replace(' ', '-')}`);
    const [box, barBox, editorBox, sendBox, clipBox] = (await Promise.all(
      [composer, bar, editor(), send, composer.locator('[data-slot="composer-attach"]')].map(async (part) => (await part.boundingBox())!),
    )) as [Box, Box, Box, Box, Box];
    expect(await composer.getAttribute('dir')).toBe('rtl');
    // Send at the left end, the paper clip at the right, the editor between them.
    expect(sendBox.x + sendBox.width).toBeLessThanOrEqual(editorBox.x + 1);
    expect(clipBox.x).toBeGreaterThanOrEqual(editorBox.x + editorBox.width - 1);
    expect(sendBox.x).toBeGreaterThanOrEqual(box.x);
    expect(clipBox.x + clipBox.width).toBeLessThanOrEqual(box.x + box.width + 1);
    // The attachment bar sits above the editor row and inside the composer, chips from the right.
    expect(barBox.y + barBox.height).toBeLessThanOrEqual(editorBox.y + 1);
    expect(barBox.x).toBeGreaterThanOrEqual(box.x - 1);
    expect(barBox.x + barBox.width).toBeLessThanOrEqual(box.x + box.width + 1);
    const chip = (await bar.locator('li').first().boundingBox())!;
    expect(Math.round(chip.width)).toBe(64);
    expect(box.x + box.width - (chip.x + chip.width)).toBeLessThan(box.width / 2);
    expect(sendBox.y).toBeGreaterThanOrEqual(box.y + box.height / 2 - sendBox.height);
    // Sending with the voice note still in flight does nothing; once it arrives it goes with the text.
    expect(await send.isDisabled()).toBe(true);
    await expect.poll(() => log(groupId).length, { timeout: 15_000 }).toBe(sentBefore + 1);
    await clearEditor();
  });

  test('Enter in a list adds an item, Shift+Enter breaks the line, and a switch within 400 ms keeps the draft', async () => {
    await page.setViewportSize({ width: 1280, height: 800 });
    await clearEditor();
    const sentBefore = log(groupId).length;
    await page.keyboard.type('- یک');
    await page.keyboard.press('Enter');
    await page.keyboard.type('دو');
    expect(await editor().locator('li').count()).toBe(2);
    expect(log(groupId)).toHaveLength(sentBefore);
    await clearEditor();
    await page.keyboard.type('خط یک');
    await page.keyboard.press('Shift+Enter');
    await page.keyboard.type('خط دو');
    await page.keyboard.press('Enter');
    await expect.poll(() => log(groupId).length).toBe(sentBefore + 1);
    expect(log(groupId).at(-1)!.content).toMatch(/خط یک<br>خط دو/);

    await page.keyboard.type('نیمه');
    await list().getByText(listText.savedMessages).click();
    await expect.poll(() => page.url()).not.toContain(groupId);
    await list().locator(`[data-conversation-id="${groupId}"]`).click();
    await expect.poll(async () => (await editor().innerText()).trim()).toBe('نیمه');
  });

  test('no page error was thrown and nothing left the machine', () => {
    expect(errors).toEqual([]);
    expect(guard.refused).toEqual([]);
  });
});
