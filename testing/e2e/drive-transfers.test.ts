// Saving chat attachments into the drive in a real browser: the attachment menu's entry opens the
// save dialog, whose folder search finds the destination; a taken name is refused with the focus
// on that file's field, and once renamed both files are saved as copies into the folder.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { driveMessages } from '../../web/app/drive/messages.ts';
import { transferMessages as text } from '../../web/app/drive/transfers/messages.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { buildProbe } from './harness/probe-build.ts';

let service: TestService;
let browser: TestBrowser;
let page: Page;
vi.setConfig({ testTimeout: 90_000 });

beforeAll(async () => {
  const [probeDir, launched] = await Promise.all([buildProbe('drive-probe', '/'), launchBrowser()]);
  browser = launched;
  service = await startTestService({ webRoot: probeDir });
  page = await browser.context.newPage();
  await page.goto(`${service.origin}/drive`);
  await page.waitForFunction(() => window.driveProbe !== undefined && document.querySelector('#who')?.textContent !== 'loading');
  await page.evaluate(([email, password]) => window.driveProbe!.login(email!, password!), [demo().email, demo().password]);
  await page.waitForFunction((id) => document.querySelector('#who')?.textContent === id, demo().id);
});
afterAll(async () => {
  await browser?.close();
  await service?.close();
});

const demo = () => service.users[0]!;
const nodesIn = (parentId: string | null) =>
  [...service.drive.nodes.values()].filter((node) => node.ownerId === demo().id && node.parentId === parentId).map((node) => [node.name, node.bytes?.toString('utf8')]);

test('chat attachments are saved into a searched folder under their chosen names; a taken name is refused first', async () => {
  service.drive.seedFor(demo().id);
  const target = service.drive.addFolder(demo().id, null, 'دریافتی');
  service.drive.addFile(demo().id, target.id, 'report.txt', 'text/plain', Buffer.from('older'));
  const files = [
    service.chat.attachments.adopt(demo().id, { fileName: 'photo.txt', mimeType: 'text/plain', bytes: Buffer.from('photo bytes') }, service.origin),
    service.chat.attachments.adopt(demo().id, { fileName: 'report.txt', mimeType: 'text/plain', bytes: Buffer.from('report bytes') }, service.origin),
  ].map((attachment) => ({ source: 'chat', id: attachment.id, fileName: attachment.fileName, sizeBytes: attachment.fileSize, mimeType: attachment.mimeType }));
  await page.evaluate((offered) => window.driveProbe!.offer(offered as never), files);

  await page.getByText('attachments').click();
  await page.getByRole('menuitem', { name: text.saveAll }).click();
  const dialog = page.getByRole('dialog', { name: text.saveTitle });
  await dialog.getByLabel(driveMessages.pickerSearchLabel).fill('  دریافتی ');
  await dialog.getByRole('radio', { name: `${driveMessages.mySpace} / دریافتی` }).click();
  await dialog.getByRole('button', { name: text.saveTitle }).click();
  await page.getByText(text.nameConflict).waitFor();
  const second = dialog.getByLabel(text.targetName('report.txt'));
  await expect.poll(() => second.evaluate((field) => field === document.activeElement)).toBe(true);
  expect(nodesIn(target.id)).toEqual([['report.txt', 'older']]);

  await second.fill(' report-2.txt ');
  await dialog.getByRole('button', { name: text.saveTitle }).click();
  await page.getByText(text.saved).waitFor();
  await dialog.waitFor({ state: 'detached' });
  expect(nodesIn(target.id)).toEqual([
    ['report.txt', 'older'],
    ['photo.txt', 'photo bytes'],
    ['report-2.txt', 'report bytes'],
  ]);
});
