// The drive in a real browser against the test service: several files uploaded into a new
// folder through the upload dialog, a file dragged into another folder (and onto the tree's
// root row), a PDF previewed, the protected PDF opened after a wrong and a right password, a file
// downloaded with the drive still on screen, and a drive file sent into a chat conversation with a
// caption.
import type { Page } from 'playwright-core';
import { beforeAll, expect, test, vi } from 'vitest';
import { driveMessages as text } from '../../web/app/drive/messages.ts';
import { previewMessages } from '../../web/app/drive/preview/messages.ts';
import { transferMessages } from '../../web/app/drive/transfers/messages.ts';
import { SAMPLE_PDF_PASSWORD } from '../service/areas/drive-sample-files.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { webAppRun } from './harness/web-app-run.ts';

const run = webAppRun();
let page: Page;
vi.setConfig({ testTimeout: 90_000 });

beforeAll(async () => {
  page = await run.openPage();
  await setUpServerAndSignIn(page, run.service.origin, demo());
  await page.goto(`${run.service.origin}/panel/files`);
  await row('guide.pdf').waitFor();
});

const demo = () => run.service.users[0]!;
const listing = () => page.getByTestId('drive-listing');
const row = (name: string) => listing().locator('[data-node-id]', { hasText: name });
const stored = (name: string) => [...run.service.drive.nodes.values()].find((node) => node.name === name && node.ownerId === demo().id);
const tree = () => page.getByRole('tree', { name: text.treeLabel });

async function newFolder(name: string): Promise<void> {
  await page.getByRole('button', { name: text.newOrUpload }).click();
  await page.getByRole('menuitem', { name: text.newFolder }).click();
  const dialog = page.getByRole('dialog', { name: text.newFolder });
  await dialog.getByRole('textbox').fill(name);
  await dialog.getByRole('textbox').press('Enter');
  await row(name).waitFor();
}

test('files uploaded together land in the open folder and show in its listing', async () => {
  await newFolder('گزارش‌ها');
  await tree().getByText('گزارش‌ها').waitFor();
  await row('گزارش‌ها').getByRole('button', { name: text.open('گزارش‌ها') }).click();
  await expect.poll(() => new URL(page.url()).searchParams.get('folderId')).toBe(stored('گزارش‌ها')!.id);
  await page.getByText(text.emptyFolder).waitFor();

  await page.getByRole('button', { name: text.newOrUpload }).click();
  await page.getByRole('menuitem', { name: text.upload }).click();
  const files = ['a.txt', 'b.txt', 'c.txt', 'd.txt'].map((name) => ({ name, mimeType: 'text/plain', buffer: Buffer.from(`content of ${name}`) }));
  await page.getByTestId('drive-upload-input').setInputFiles(files);
  await page.getByText(text.queuedMany(4)).waitFor();
  for (const file of files) await row(file.name).waitFor();
  const folderId = stored('گزارش‌ها')!.id;
  expect(files.map((file) => stored(file.name)?.parentId)).toEqual(files.map(() => folderId));
  // The queue empties once the completed items have lingered.
  await page.getByRole('button', { name: text.queueButton }).waitFor({ state: 'detached', timeout: 10_000 });
});

test('a file dragged onto a folder row moves there; dropped on the tree root it moves back', async () => {
  await page.getByRole('button', { name: text.mySpace, exact: true }).first().click();
  await newFolder('بایگانی');
  await row('notes.txt').dragTo(row('بایگانی'));
  await page.getByText(text.movedToFolder).waitFor();
  await row('notes.txt').waitFor({ state: 'detached' });
  expect(stored('notes.txt')!.parentId).toBe(stored('بایگانی')!.id);

  await row('بایگانی').getByRole('button', { name: text.open('بایگانی') }).click();
  await row('notes.txt').dragTo(tree().getByText(text.mySpace));
  await page.getByText(text.movedToRoot).waitFor();
  await expect.poll(() => stored('notes.txt')!.parentId).toBeNull();
});

test('a PDF opens in the viewer with its pages; the protected one asks until the right password', async () => {
  await page.goto(`${run.service.origin}/panel/files`);
  await row('guide.pdf').getByRole('button', { name: text.open('guide.pdf') }).click();
  const viewer = page.getByRole('dialog', { name: 'guide.pdf' });
  await viewer.locator('[data-page="1"] canvas').waitFor();
  await viewer.getByText('/ 3').waitFor();
  await expect.poll(() => viewer.locator('[data-page="1"] canvas').evaluate((canvas: HTMLCanvasElement) => canvas.width)).toBeGreaterThan(100);
  await viewer.getByRole('button', { name: previewMessages.zoomIn }).click();
  await page.keyboard.press('Escape');

  await row('protected.pdf').getByRole('button', { name: text.open('protected.pdf') }).click();
  const locked = page.getByRole('dialog', { name: 'protected.pdf' });
  await locked.getByText(previewMessages.protected).waitFor();
  await locked.getByLabel(previewMessages.passwordLabel).fill('not-it');
  await locked.getByRole('button', { name: previewMessages.openWithPassword }).click();
  await locked.getByText(previewMessages.wrongPassword).waitFor();
  await locked.getByLabel(previewMessages.passwordLabel).fill(SAMPLE_PDF_PASSWORD);
  await locked.getByRole('button', { name: previewMessages.openWithPassword }).click();
  await locked.locator('[data-page="1"] canvas').waitFor();
  expect(await locked.getByText('/ 1').count()).toBe(0);
  // The password is nowhere in the page's storage.
  const storage = await page.evaluate(() => JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage }));
  expect(storage).not.toContain(SAMPLE_PDF_PASSWORD);
  await page.keyboard.press('Escape');
});

test('«دانلود» saves the file and leaves the drive on screen', async () => {
  await page.goto(`${run.service.origin}/panel/files`);
  await row('notes.txt').getByRole('button', { name: text.actions('notes.txt') }).click();
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('menuitem', { name: text.download }).click()]);
  expect(download.suggestedFilename()).toBe('notes.txt');
  const chunks: Buffer[] = [];
  for await (const chunk of (await download.createReadStream())!) chunks.push(chunk as Buffer);
  expect(Buffer.concat(chunks).toString('utf8')).toBe('یادداشت نمونه\n');
  expect(new URL(page.url()).pathname).toBe('/panel/files');
  expect(await row('guide.pdf').isVisible()).toBe(true);
});

test('a drive file sent to a chat conversation arrives as a message with a copy of the file', async () => {
  const group = run.service.chat.store.createGroup(demo().id, { type: 'group', name: 'گروه پروژه', memberIds: [] });
  await page.reload();
  await row('guide.pdf').getByRole('button', { name: text.actions('guide.pdf') }).click();
  await page.getByRole('menuitem', { name: text.sendTo }).click();
  await page.getByRole('menuitem', { name: text.sendToChat }).click();
  const dialog = page.getByRole('dialog', { name: transferMessages.sendTitle });
  await dialog.getByRole('checkbox').first().waitFor();
  await dialog.getByText('گروه پروژه').click();
  await dialog.getByRole('textbox').fill('نسخهٔ <نهایی>');
  await dialog.getByRole('button', { name: transferMessages.sendOne }).click();
  await page.getByText(transferMessages.sent).waitFor();
  await dialog.waitFor({ state: 'detached' });
  const log = run.service.chat.store.messageLog(group.id);
  expect(log.map((message) => message.content)).toEqual(['<p>نسخهٔ &lt;نهایی&gt;</p>']);
  const sent = log[0]!.attachments.map((attachment) => [attachment.fileName, run.service.chat.attachments.file(attachment.id)?.bytes.length]);
  expect(sent).toEqual([['guide.pdf', stored('guide.pdf')!.bytes!.length]]);
  expect(run.pageErrors).toEqual([]);
  expect(run.guard.refused).toEqual([]);
});

test('at 1024 px wide the path and the tools beside it do not overlap, and the usage line reads "used of quota" in order', async () => {
  const before = page.viewportSize()!;
  await page.setViewportSize({ width: 1024, height: 768 });
  try {
    await page.goto(`${run.service.origin}/panel/files`);
    await row('guide.pdf').waitFor();
    const header = page.locator('[data-slot="drive-page"] header');
    const boxes = await header.evaluate((element) => {
      const nav = element.querySelector('nav')!;
      const box = (item: Element) => item.getBoundingClientRect();
      const tools = [...element.children].filter((child) => child !== nav).map(box);
      return { path: [...nav.querySelectorAll('button, [aria-current]')].map(box), tools };
    });
    const overlaps = (a: DOMRect, b: DOMRect) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    expect(boxes.path.length).toBeGreaterThan(0);
    expect(boxes.path.flatMap((step) => boxes.tools.filter((tool) => overlaps(step, tool)))).toEqual([]);

    // Read right to left: the used size, «از», then the quota, each figure beside its unit.
    const line = await page.getByTestId('drive-usage-line').evaluate((element) => {
      const text = element.firstChild!;
      const content = text.textContent!;
      const span = (from: number, to: number) => {
        const range = document.createRange();
        range.setStart(text, from);
        range.setEnd(text, to);
        const box = range.getBoundingClientRect();
        return { left: box.left, right: box.right };
      };
      const of = content.indexOf('از');
      const sizes = [...content.matchAll(/(\d+(?:\.\d+)?) ([KMGT]?B)/g)].map((match) => ({
        figure: span(match.index, match.index + match[1]!.length),
        unit: span(match.index + match[1]!.length + 1, match.index + match[0].length),
      }));
      return { of: span(of, of + 2), sizes };
    });
    const [used, quota] = line.sizes;
    expect([used!.figure.right <= used!.unit.left, quota!.figure.right <= quota!.unit.left]).toEqual([true, true]);
    expect([used!.figure.left >= line.of.right, quota!.unit.right <= line.of.left]).toEqual([true, true]);
  } finally {
    await page.setViewportSize(before);
  }
});
