// Message attachments in a real browser: an album of photos and a video, a lone wide photo whose
// preview is broken, the full-screen viewer paging between them, and an upload still on its way.
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test, vi } from 'vitest';
import { attachmentMessages as text } from '../../web/app/chat/attachments/messages.ts';
import { composerMessages, messageListMessages } from '../../web/app/chat/messages.ts';
import { makePdf } from '../service/areas/drive-sample-files.ts';
import { makePng } from '../service/areas/chat-sample-media.ts';
import type { SeedDetails } from '../service/areas/chat-attachments.ts';
import type { TestService } from '../service/server.ts';
import { moveServiceClock, PAST_ADDRESS_LIFETIME_MS } from '../service/service-clock.ts';
import { pictureLoaded } from './harness/pictures.ts';
import { recordWebm } from './harness/recorded-video.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { webAppRun } from './harness/web-app-run.ts';

const run = webAppRun();
let service: TestService;
let page: Page;
let groupId = '';
let webm: Buffer;
vi.setConfig({ testTimeout: 120_000, hookTimeout: 90_000 });
const SLOW = { timeout: 20_000 };

const me = () => service.users[0]!;
const peer = () => service.users[1]!;
const view = () => page.locator('[data-slot="conversation-view"]:visible');
const viewer = () => page.locator('.yarl__portal_open');
const currentSlide = () => viewer().locator('.yarl__slide_current');

interface SeedFile {
  fileName: string;
  mimeType: string;
  bytes: Buffer;
  details?: SeedDetails;
}

function seedMessage(files: SeedFile[], content = '<p></p>') {
  const records = files.map((file) => service.chat.attachments.adopt(peer().id, file, service.origin, file.details));
  service.chat.attachments.markClaimed(records.map((record) => record.id));
  return { message: service.chat.store.send(groupId, peer().id, { content }, records), records };
}

// Where the page finds a file: at an address signed for the person signed in.
const signedPath = (record: { id: string }) => `${service.origin}/storage/chat-attachments/${record.id}/${me().id}/`;

const photo = (fileName: string, width: number, height: number, colour: [number, number, number], details: SeedDetails = {}): SeedFile => ({
  fileName,
  mimeType: 'image/png',
  bytes: makePng(width, height, colour),
  details: { width, height, ...details },
});

async function openConversation(): Promise<void> {
  await page.goto(`${service.origin}/panel/chat/${groupId}`);
  await view().waitFor(SLOW);
}

beforeAll(async () => {
  service = run.service;
  groupId = service.chat.store.createGroup(me().id, { type: 'group', name: 'تصاویر', memberIds: [peer().id] }).id;
  page = await run.openPage();
  await page.setViewportSize({ width: 1920, height: 1080 });
  await setUpServerAndSignIn(page, service.origin, me());
  webm = await recordWebm(page);
});

describe('message attachments', () => {
  test('photos and a video are an album; the viewer opens on a photo and pages to the video, which loads by ranges', async () => {
    const { message, records } = seedMessage([
      photo('red.png', 300, 200, [200, 30, 30]),
      photo('green.png', 200, 200, [30, 200, 30]),
      { fileName: 'clip.webm', mimeType: 'video/webm', bytes: webm, details: { width: 64, height: 48, durationMs: 800 } },
    ]);
    await openConversation();
    const row = view().locator(`[data-message-id="${message.id}"]`);
    const tiles = row.locator('[data-slot="attachment-tile"]');
    await tiles.nth(2).waitFor(SLOW);
    expect(await tiles.evaluateAll((nodes) => nodes.map((node) => node.getAttribute('data-category')))).toEqual(['image', 'image', 'video']);
    // Both pictures arrive and decode.
    await expect.poll(() => row.locator('img[data-loaded]').evaluateAll((images) => images.map((image) => (image as HTMLImageElement).naturalWidth)), SLOW).toEqual([300, 200]);
    // The second row's two tiles share one height.
    const [green, clip] = await Promise.all([tiles.nth(1).boundingBox(), tiles.nth(2).boundingBox()]);
    expect(Math.abs(green!.height - clip!.height)).toBeLessThan(1.5);

    await tiles.first().click();
    await currentSlide().locator('img').waitFor(SLOW);
    await expect.poll(() => currentSlide().locator('img').getAttribute('src'), SLOW).toContain(signedPath(records[0]!));
    await viewer().getByRole('button', { name: text.next }).click();
    await expect.poll(() => currentSlide().locator('img').getAttribute('src'), SLOW).toContain(signedPath(records[1]!));
    await viewer().getByRole('button', { name: text.next }).click();
    const video = currentSlide().locator('video');
    await video.waitFor(SLOW);
    expect(await video.locator('source').getAttribute('src')).toContain(signedPath(records[2]!));
    await expect.poll(() => video.evaluate((element) => (element as HTMLVideoElement).readyState), SLOW).toBeGreaterThanOrEqual(1);
    // Three slides wrap around: the next after the video is the first photo again.
    await viewer().getByRole('button', { name: text.next }).click();
    await expect.poll(() => currentSlide().locator('img').getAttribute('src'), SLOW).toContain(signedPath(records[0]!));
    await page.keyboard.press('Escape');
    await viewer().waitFor({ state: 'detached', ...SLOW });
  });

  test('a lone wide photo is 384 px with its 2:1 ratio, falls back from a broken preview, and its viewer has no arrows', async () => {
    const broken = `${service.origin}/storage/chat-attachments/no-such-preview`;
    const { message, records } = seedMessage([photo('wide.png', 2000, 1000, [30, 30, 200], { previewUrl: broken })]);
    await openConversation();
    const row = view().locator(`[data-message-id="${message.id}"]`);
    const tile = row.locator('[data-slot="attachment-tile"]');
    await tile.waitFor(SLOW);
    const box = await tile.boundingBox();
    expect([Math.round(box!.width), Math.round(box!.height)]).toEqual([384, 192]);
    const image = row.locator('img[data-loaded]');
    await image.waitFor(SLOW);
    const [loadedFrom, width] = await image.evaluate((element) => [(element as HTMLImageElement).currentSrc, (element as HTMLImageElement).naturalWidth] as const);
    expect([loadedFrom.startsWith(signedPath(records[0]!)), width]).toEqual([true, 2000]);

    await tile.click();
    await currentSlide().locator('img').waitFor(SLOW);
    expect(await viewer().getByRole('button', { name: text.next }).count()).toBe(0);
    expect(await viewer().getByRole('button', { name: text.previous }).count()).toBe(0);
    expect(await viewer().getByRole('button', { name: text.download }).count()).toBe(1);
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowRight');
    expect(await currentSlide().locator('img').getAttribute('src')).toContain(signedPath(records[0]!));
    await viewer().getByRole('button', { name: text.close }).click();
    await viewer().waitFor({ state: 'detached', ...SLOW });
  });

  test('inside a bubble a photo is a tile and a PDF a row below it; the PDF opens in the viewer with its own zoom', async () => {
    const { message } = seedMessage(
      [photo('cover.png', 200, 400, [200, 200, 30]), { fileName: 'report.pdf', mimeType: 'application/pdf', bytes: makePdf(['first page', 'second page']) }],
      '<p>گزارش این هفته</p>',
    );
    await openConversation();
    const row = view().locator(`[data-message-id="${message.id}"]`);
    const tile = row.locator('[data-slot="attachment-tile"]');
    const file = row.locator('[data-slot="attachment-file"]', { hasText: 'report.pdf' });
    await file.waitFor(SLOW);
    const [tileBox, fileBox] = await Promise.all([tile.boundingBox(), file.boundingBox()]);
    expect(Math.round(tileBox!.width)).toBe(200);
    expect(fileBox!.y).toBeGreaterThan(tileBox!.y + tileBox!.height - 1);

    await file.getByRole('button', { name: /report\.pdf/ }).click();
    const pdf = currentSlide().locator('[data-slot="viewer-pdf"]');
    await pdf.locator('[data-page="1"] canvas').waitFor(SLOW);
    await viewer().getByText('report.pdf').waitFor(SLOW);
    expect(await viewer().getByRole('button', { name: text.zoomImageIn }).count()).toBe(0);
    const zoomOut = viewer().getByRole('button', { name: text.zoomOut, exact: true });
    await viewer().getByRole('button', { name: text.zoomIn, exact: true }).click();
    await expect.poll(() => zoomOut.isEnabled(), SLOW).toBe(true);
    const widthAt = () => pdf.locator('[data-page="1"] canvas').evaluate((canvas) => canvas.getBoundingClientRect().width);
    const zoomed = await widthAt();
    await viewer().getByRole('button', { name: text.fitPage }).click();
    await expect.poll(widthAt, SLOW).toBeLessThan(zoomed);
    // Back to the photo: the picture zoom returns and the PDF buttons go.
    await viewer().getByRole('button', { name: text.previous }).click();
    await currentSlide().locator('img').waitFor(SLOW);
    expect(await viewer().getByRole('button', { name: text.zoomIn, exact: true }).count()).toBe(0);
    expect(await viewer().getByRole('button', { name: text.zoomImageIn }).count()).toBe(1);
    await page.keyboard.press('Escape');
    await viewer().waitFor({ state: 'detached', ...SLOW });
  });

  test('once the addresses a message came with expired, its photo still shows and its PDF opens in the viewer', async () => {
    const { message } = seedMessage([photo('late.png', 120, 80, [90, 40, 160]), { fileName: 'late.pdf', mimeType: 'application/pdf', bytes: makePdf(['late page']) }], '<p>دیر</p>');
    await openConversation();
    const row = view().locator(`[data-message-id="${message.id}"]`);
    await row.locator('img[data-loaded]').waitFor(SLOW);
    const restore = moveServiceClock(PAST_ADDRESS_LIFETIME_MS);
    try {
      await row.locator('[data-slot="attachment-file"]').getByRole('button', { name: /late\.pdf/ }).click();
      await currentSlide().locator('[data-slot="viewer-pdf"] [data-page="1"] canvas').waitFor(SLOW);
      await viewer().getByRole('button', { name: text.previous }).click();
      await expect.poll(() => currentSlide().locator('img').evaluate(pictureLoaded), SLOW).toBe(true);
      await page.keyboard.press('Escape');
      await viewer().waitFor({ state: 'detached', ...SLOW });
    } finally {
      restore();
    }
  });

  test('an attachment still uploading has neither a menu nor a download button; once sent it has both', async () => {
    await openConversation();
    service.faults.delayNext({ method: 'POST', path: '/v1/chat/attachments', ms: 12_000 });
    await page.getByLabel('انتخاب فایل از رایانه').setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('notes') });
    const dialog = page.locator('[data-slot="attachment-send-dialog"]');
    await dialog.getByRole('heading', { name: composerMessages.dialogTitle.file! }).waitFor(SLOW);
    await dialog.locator('[data-slot="send-dialog-send"]').click();

    const notes = page.locator('[data-slot="attachment-file-tile"]', { hasText: 'notes.txt' });
    const row = view().locator('[data-message-id]', { has: notes });
    const pending = row.locator('[data-slot="attachment-file-tile"]');
    await pending.waitFor(SLOW);
    expect(await row.locator('[data-slot="upload-overlay"]').count()).toBe(1);
    expect(await row.locator('[data-slot="attachment-download"]').count()).toBe(0);
    // The overlay covers the tile while it uploads: that is what a right click meets.
    await row.locator('[data-slot="upload-overlay"]').click({ button: 'right' });
    await page.waitForTimeout(300);
    expect(await page.locator('[data-slot="message-context-menu"], [data-slot="attachment-context-menu"]').count()).toBe(0);
    // Still on its way: the answer is held back longer than the steps above take.
    expect(await row.locator('[data-slot="upload-overlay"]').count()).toBe(1);

    await expect.poll(() => service.chat.store.messageLog(groupId).at(-1)?.attachments.map((attachment) => attachment.fileName), { timeout: 30_000 }).toEqual(['notes.txt']);
    const sent = view().locator(`[data-message-id="${service.chat.store.messageLog(groupId).at(-1)!.id}"]`);
    await sent.locator('[data-slot="attachment-download"]').waitFor(SLOW);
    await sent.locator('[data-slot="attachment-file-tile"]').click({ button: 'right' });
    await page.locator('[data-slot="message-context-menu"]').getByRole('menuitem', { name: messageListMessages.download }).waitFor(SLOW);
    await page.keyboard.press('Escape');
    expect(run.pageErrors).toEqual([]);
  });
});
