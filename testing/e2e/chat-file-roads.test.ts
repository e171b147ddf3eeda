// Chat files whenever a person uses them, two people in two browsers: a forwarded photo, PDF and
// voice note reach the person they were forwarded to; a download leaves the application where it
// was; a recorded video keeps its picture; and every sound, picture and file row of the messages
// and of the information panel plays, shows or opens at once, after every address it was drawn
// with expired while the page stayed open, and after a reload.
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { attachmentMessages as attachmentText } from '../../web/app/chat/attachments/messages.ts';
import { audioMessages as audioText } from '../../web/app/chat/audio/messages.ts';
import { infoPanelMessages as infoText } from '../../web/app/chat/info-panel/messages.ts';
import { chatPageMessages as pageText, composerMessages, messageListMessages } from '../../web/app/chat/messages.ts';
import { toneWav } from '../service/areas/chat-audio-seed.ts';
import type { ChatAttachmentRecord } from '../../web/app/contracts/chat.ts';
import { makePng } from '../service/areas/chat-sample-media.ts';
import { makePdf } from '../service/areas/drive-sample-files.ts';
import type { TestService } from '../service/server.ts';
import { expireEveryAddress } from './harness/address-expiry.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback } from './harness/loopback-guard.ts';
import { pictureLoaded } from './harness/pictures.ts';
import { recordWebm } from './harness/recorded-video.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { webAppRun } from './harness/web-app-run.ts';

const run = webAppRun();
let service: TestService;
// The person who forwards, downloads and records; the person forwarded to.
let page: Page;
let target: TestBrowser;
let targetPage: Page;
const ids = { group: '', direct: '', panelDirect: '' };
const undo: (() => void)[] = [];
let addressesExpired = false;
vi.setConfig({ testTimeout: 150_000, hookTimeout: 120_000 });
const SLOW = { timeout: 30_000 };

const me = () => service.users[0]!;
const reader = () => service.users[3]!;
const colleague = () => service.users[4]!;
const view = (on: Page) => on.locator('[data-slot="conversation-view"]:visible');
const row = (on: Page, messageId: string) => view(on).locator(`[data-message-id="${messageId}"]`);
const viewer = (on: Page) => on.locator('.yarl__portal_open');
const nowPlaying = (on: Page) => on.getByRole('region', { name: audioText.nowPlaying });
const audioTime = (on: Page) => on.locator('[data-slot="chat-audio-element"]').evaluate((element: HTMLAudioElement) => element.currentTime);

interface SeedFile {
  fileName: string;
  mimeType: string;
  bytes: Buffer;
  known: Partial<ChatAttachmentRecord>;
}

const photo = (fileName: string): SeedFile => ({ fileName, mimeType: 'image/png', bytes: makePng(90, 60, [40, 140, 200]), known: { width: 90, height: 60 } });
const pdf = (fileName: string): SeedFile => ({ fileName, mimeType: 'application/pdf', bytes: makePdf([fileName]), known: {} });
const voice = (fileName: string): SeedFile => {
  const { bytes, levels } = toneWav(3);
  return { fileName, mimeType: 'audio/wav', bytes, known: { category: 'voice', durationMs: 3000, waveform: Buffer.from(levels).toString('base64') } };
};

// A message of `senderId` with the files, as their upload and send would have left it.
function seedMessage(conversationId: string, senderId: string, files: SeedFile[]) {
  const records = files.map((file) => service.chat.attachments.adopt(senderId, file, service.origin, file.known));
  service.chat.attachments.markClaimed(records.map((record) => record.id));
  return { message: service.chat.store.send(conversationId, senderId, { content: '<p>فایل‌ها</p>' }, records), records };
}

async function signedInPage(on: TestBrowser | typeof run.browser, who: ReturnType<typeof me>): Promise<Page> {
  const opened = await on.context.newPage();
  opened.on('pageerror', (error) => run.pageErrors.push(error.message));
  await opened.clock.install();
  await opened.setViewportSize({ width: 1600, height: 1000 });
  await setUpServerAndSignIn(opened, service.origin, who);
  return opened;
}

// One press plays the sound from its start. Then it stops: by closing the bar, so that the next
// press starts the track anew rather than resuming it, or, where a panel covers the bar, by
// pausing it (the next press there is on another sound).
async function playsAtFirstPress(on: Page, player: Locator, after: 'close the bar' | 'pause') {
  await player.getByRole('button', { name: audioText.play }).click();
  await expect.poll(() => audioTime(on), SLOW).toBeGreaterThan(0.2);
  expect([await player.getAttribute('data-failed'), await on.getByText(audioText.playbackFailed).count()]).toEqual([null, 0]);
  if (after === 'pause') {
    await player.getByRole('button', { name: audioText.pause }).click();
    return;
  }
  await nowPlaying(on).getByRole('button', { name: audioText.close }).click();
  await nowPlaying(on).waitFor({ state: 'detached', ...SLOW });
}

async function openConversation(on: Page, conversationId: string) {
  await on.goto(`${service.origin}/panel/chat/${conversationId}`);
  await view(on).waitFor(SLOW);
}

// Waits for the next answer to the file's address and tells its status.
const nextFileAnswer = (on: Page, attachmentId: string) =>
  on.context().waitForEvent('response', { predicate: (response) => response.url().includes(`/storage/chat-attachments/${attachmentId}/`), timeout: 30_000 }).then((response) => response.status());

beforeAll(async () => {
  service = run.service;
  target = await launchBrowser({ args: ['--autoplay-policy=no-user-gesture-required'] });
  await guardLoopback(target.context);
  const store = service.chat.store;
  ids.group = store.createGroup(me().id, { type: 'group', name: 'پرونده‌ها', memberIds: [colleague().id] }).id;
  ids.direct = store.createDirect(me().id, reader().id).id;
  ids.panelDirect = store.createDirect(me().id, colleague().id).id;
  page = await signedInPage(run.browser, me());
  targetPage = await signedInPage(target, reader());
});
afterAll(async () => {
  for (const restore of undo.reverse()) restore();
  await target?.close();
});

describe('a forwarded message carries its files', () => {
  let forwarded = { photo: '', voice: '', messageId: '' };

  test('a photo, a PDF and a voice note forwarded from a group reach the other person of a direct conversation', async () => {
    const { message, records } = seedMessage(ids.group, colleague().id, [photo('forwarded.png'), pdf('forwarded.pdf'), voice('forwarded.wav')]);
    await openConversation(targetPage, ids.direct);
    await openConversation(page, ids.group);
    await row(page, message.id).locator('img[data-loaded]').waitFor(SLOW);
    await row(page, message.id).click({ button: 'right' });
    await page.locator('[data-slot="message-context-menu"]').getByRole('menuitem', { name: messageListMessages.forward }).click();
    const dialog = page.locator('[data-slot="forward-dialog"]');
    await dialog.locator(`[data-forward-target="${ids.direct}"]`).click();
    await dialog.getByRole('button', { name: pageText.send }).click();
    await page.getByText(pageText.forwardedOne).waitFor(SLOW);

    const copy = service.chat.store.messageLog(ids.direct).at(-1)!;
    expect([copy.forwardedFrom?.messageId, copy.attachments.map((attachment) => attachment.fileName)]).toEqual([message.id, ['forwarded.png', 'forwarded.pdf', 'forwarded.wav']]);
    forwarded = { photo: records[0]!.id, voice: records[2]!.id, messageId: copy.id };
  });

  // The reader's page stayed open while the message arrived; the roads follow one another.
  test.each([
    ['at once', async () => undefined],
    ['after every address expired with the page kept open', async () => void undo.push(await expireEveryAddress(targetPage))],
    ['after a reload', async () => void (await targetPage.reload())],
  ])('its reader sees the photo, opens it and plays the voice note %s', async (_road, before) => {
    await before();
    const bubble = row(targetPage, forwarded.messageId);
    await expect.poll(() => bubble.locator('[data-slot="attachment-tile"] img').evaluate(pictureLoaded), SLOW).toBe(true);
    await expect.poll(() => bubble.locator('[data-slot="attachment-file"]', { hasText: 'forwarded.pdf' }).count(), SLOW).toBe(1);
    await bubble.locator('[data-slot="attachment-tile"]').click();
    await expect.poll(() => viewer(targetPage).locator('.yarl__slide_current img').evaluate(pictureLoaded), SLOW).toBe(true);
    await targetPage.keyboard.press('Escape');
    await viewer(targetPage).waitFor({ state: 'detached', ...SLOW });

    await playsAtFirstPress(targetPage, bubble.locator('[data-slot="audio-player"]'), 'close the bar');
  });
});

describe('a download keeps the application where it was', () => {
  let files = { message: '', photo: '', pdf: '' };
  const downloads: [string, (on: Page) => Promise<void>, string][] = [
    ['the file row’s download button', (on) => row(on, files.message).locator('[data-slot="attachment-file"]').getByRole('button', { name: attachmentText.download }).click(), 'kept.pdf'],
    [
      'the viewer’s download button',
      async (on) => {
        await row(on, files.message).locator('[data-slot="attachment-tile"]').click();
        await viewer(on).getByRole('button', { name: attachmentText.download }).click();
      },
      'kept.png',
    ],
  ];

  beforeAll(async () => {
    const { message, records } = seedMessage(ids.group, colleague().id, [photo('kept.png'), pdf('kept.pdf')]);
    files = { message: message.id, photo: records[0]!.id, pdf: records[1]!.id };
    await openConversation(page, ids.group);
    await row(page, message.id).locator('img[data-loaded]').waitFor(SLOW);
  });

  test.each([
    ...downloads.map(([road, use, name]) => [`${road}, at once`, use, name, false] as const),
    ...downloads.map(([road, use, name]) => [`${road}, after every address expired`, use, name, true] as const),
  ])('%s saves the file under its name and the conversation stays on screen', async (_road, use, name, expire) => {
    // One move past every address serves the rows after it: the addresses the page drew before it
    // stay expired, and more moves would also outlast the access token's life.
    if (expire && !addressesExpired) {
      undo.push(await expireEveryAddress(page));
      addressesExpired = true;
    }
    const address = page.url();
    const saved = page.waitForEvent('download', { timeout: 30_000 });
    await use(page);
    const download = await saved;
    expect(download.suggestedFilename()).toBe(name);
    expect(await download.failure()).toBeNull();
    expect([page.url(), await view(page).isVisible()]).toEqual([address, true]);
    if (await viewer(page).count()) {
      await page.keyboard.press('Escape');
      await viewer(page).waitFor({ state: 'detached', ...SLOW });
    }
  });
});

describe('a recorded video keeps its picture', () => {
  test('a video sent from the composer has a poster in its tile and a picture in the information panel', async () => {
    const webm = await recordWebm(page);
    await openConversation(page, ids.panelDirect);
    await page.getByLabel('انتخاب فایل از رایانه').setInputFiles({ name: 'clip.webm', mimeType: 'video/webm', buffer: webm });
    const dialog = page.locator('[data-slot="attachment-send-dialog"]');
    await dialog.getByRole('heading', { name: composerMessages.dialogTitle.video! }).waitFor(SLOW);
    await dialog.locator('[data-slot="send-dialog-send"]').click();
    await expect.poll(() => service.chat.store.messageLog(ids.panelDirect).at(-1)?.attachments[0]?.thumbnailUrl ?? null, SLOW).not.toBeNull();
    const sent = service.chat.store.messageLog(ids.panelDirect).at(-1)!;

    const video = row(page, sent.id).locator('[data-slot="attachment-tile"] video');
    await expect.poll(() => video.getAttribute('poster'), SLOW).toContain('/storage/chat-attachments/');
    const poster = await video.evaluate(async (element: HTMLVideoElement) => {
      const answer = await fetch(element.poster);
      return [answer.status, answer.headers.get('content-type')];
    });
    expect(poster).toEqual([200, 'image/jpeg']);

    await view(page).getByRole('button', { name: pageText.more }).click();
    const panel = page.locator('[data-slot="info-panel"]');
    await panel.locator('[data-slot="shared-overview"] [data-section="visual"]').click();
    const picture = panel.getByRole('button', { name: infoText.openNamed('clip.webm') }).locator('img');
    await expect.poll(() => picture.evaluate(pictureLoaded), SLOW).toBe(true);
    await page.keyboard.press('Escape');
  });
});

describe('the information panel’s files whenever they are used', () => {
  const panel = () => page.locator('[data-slot="info-panel"]');
  const section = async (name: string) => {
    const back = panel().getByRole('button', { name: infoText.back });
    if (await back.count()) await back.click();
    await panel().locator(`[data-slot="shared-overview"] [data-section="${name}"]`).click();
    await panel().locator(`[data-slot="shared-section"][data-section="${name}"]`).waitFor(SLOW);
  };
  const openPanel = async () => {
    await view(page).getByRole('button', { name: pageText.more }).click();
    await panel().locator('[data-slot="shared-overview"]').waitFor(SLOW);
  };
  const pdfIds: string[] = [];

  beforeAll(async () => {
    // One photo, PDF and voice note for each road, so that none was fetched by an earlier one;
    // the later messages keep them out of the message list's view, as older files are.
    for (const road of [0, 1, 2]) pdfIds.push(seedMessage(ids.panelDirect, colleague().id, [photo(`road-${road}.png`), pdf(`road-${road}.pdf`), voice(`road-${road}.wav`)]).records[1]!.id);
    for (let index = 0; index < 40; index += 1) service.chat.store.send(ids.panelDirect, colleague().id, { content: `<p>پیام ${index}</p>` });
    await openConversation(page, ids.panelDirect);
    await openPanel();
  });

  test.each([
    [0, 'at once', async () => undefined],
    [1, 'after every address expired with the panel kept open', async () => void undo.push(await expireEveryAddress(page))],
    [2, 'after a reload', async () => {
      await page.reload();
      await view(page).waitFor(SLOW);
      await openPanel();
    }],
  ])('road %i, %s: its photo shows, its file opens and its voice note plays at the first press', async (road, _name, before) => {
    await before();
    await section('visual');
    const tile = panel().getByRole('button', { name: infoText.openNamed(`road-${road}.png`) });
    await expect.poll(() => tile.locator('img').evaluate(pictureLoaded), SLOW).toBe(true);

    await section('files');
    const answer = nextFileAnswer(page, pdfIds[road]!);
    await panel().locator('[data-section="files"] li', { hasText: `road-${road}.pdf` }).click();
    expect(await answer).toBe(200);
    for (const opened of page.context().pages()) if (opened !== page) await opened.close();

    await section('voice');
    // Newest first: the last road's voice note leads.
    await playsAtFirstPress(page, panel().locator('[data-slot="audio-player"]').nth(2 - road), 'pause');
  });
});
