// Mail attachments between two people in real browsers: a drive file sent by mail reaches its
// recipient, who reads the PDF in the viewer, downloads it and saves it into their own drive;
// the addresses the service hands out expire and work for nobody without one.
import { readFile } from 'node:fs/promises';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { driveMessages as drive } from '../../web/app/drive/messages.ts';
import { transferMessages as transfer } from '../../web/app/drive/transfers/messages.ts';
import type { DriveNode } from '../../web/app/drive/contracts.ts';
import { composeMessages as compose } from '../../web/app/mail/compose/messages.ts';
import { mailDetailSchema, mailPageSchema } from '../../web/app/mail/mail-contracts.ts';
import { mailMessages as mail } from '../../web/app/mail/messages.ts';
import { sampleFiles } from '../service/areas/drive-sample-files.ts';
import { mailTestUsers } from '../service/areas/mail-test-people.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback, type LoopbackGuard } from './harness/loopback-guard.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { WEB_DIST } from './harness/static-site.ts';
import { addressTo } from './harness/mail-compose-page.ts';

const PASSWORD = 'mail-attachments-e2e-5';
const people = mailTestUsers(PASSWORD);
const SUBJECT = 'راهنمای پروژه';
const guide = sampleFiles().find((file) => file.name === 'guide.pdf')!;

let service: TestService;
const browsers: TestBrowser[] = [];
const guards: LoopbackGuard[] = [];
let sender: Page;
let reader: Page;
vi.setConfig({ testTimeout: 120_000, hookTimeout: 90_000 });

async function signedInPage(person: { email: string; password: string }): Promise<Page> {
  const browser = await launchBrowser();
  browsers.push(browser);
  guards.push(await guardLoopback(browser.context));
  const page = await browser.context.newPage();
  await setUpServerAndSignIn(page, service.origin, person);
  return page;
}

beforeAll(async () => {
  service = await startTestService({ webRoot: WEB_DIST, users: people.users });
  [sender, reader] = await Promise.all([signedInPage(people.sender), signedInPage(people.reader)]);
});
afterAll(async () => {
  for (const guard of guards) expect(guard.refused).toEqual([]);
  for (const browser of browsers) await browser.close();
  await service?.close();
});

const api = async (who: { id: string }, path: string, init: RequestInit = {}) =>
  fetch(`${service.origin}${path}`, { ...init, headers: { Authorization: `Bearer ${service.sessions.open(who.id).accessToken}`, 'Content-Type': 'application/json' } });

async function receivedMail() {
  const inbox = mailPageSchema.parse(await (await api(people.reader, '/v1/mail/messages?mailbox=inbox&limit=20')).json());
  const item = inbox.items.find((entry) => entry.subject === SUBJECT)!;
  return mailDetailSchema.parse(await (await api(people.reader, `/v1/mail/messages/${item.id}`)).json());
}

test('a drive file sent by mail is downloaded by its recipient, and read in the viewer', async () => {
  await sender.goto(`${service.origin}/panel/files`);
  const row = sender.getByTestId('drive-listing').locator('[data-node-id]', { hasText: 'guide.pdf' });
  await row.getByRole('button', { name: drive.actions('guide.pdf') }).click();
  await sender.getByRole('menuitem', { name: drive.sendTo }).click();
  await sender.getByRole('menuitem', { name: drive.sendToMail }).click();
  await sender.getByRole('heading', { name: compose.composeTitle }).waitFor();
  await sender.getByText('guide.pdf').first().waitFor();
  await sender.getByLabel(compose.subject, { exact: true }).fill(SUBJECT);
  await addressTo(sender, people.reader.fullName!);
  await sender.getByRole('textbox', { name: /ناحیه ویرایش متن/ }).first().click();
  await sender.keyboard.type('راهنما پیوست است.');
  await sender.getByRole('button', { name: compose.send, exact: true }).click();
  await sender.getByText(compose.sent).waitFor();

  await reader.goto(`${service.origin}/panel/messages`);
  await reader.getByRole('button').filter({ hasText: SUBJECT }).click();
  const attachments = reader.getByRole('region', { name: mail.attachments });
  await attachments.getByText('guide.pdf').click();
  const viewer = reader.getByRole('dialog', { name: 'guide.pdf' });
  await viewer.locator('[data-page="1"] canvas').waitFor();
  await viewer.getByText('/ 3').waitFor();
  await reader.keyboard.press('Escape');
  await viewer.waitFor({ state: 'detached' });

  const [download] = await Promise.all([reader.waitForEvent('download'), attachments.getByRole('button', { name: mail.downloadFile('guide.pdf') }).click()]);
  expect(download.suggestedFilename()).toBe('guide.pdf');
  expect(Buffer.compare(await readFile((await download.path())!), guide.bytes)).toBe(0);
});

test('a received mail attachment is saved to the drive from its row menu', async () => {
  const attachments = reader.getByRole('region', { name: mail.attachments });
  await attachments.getByText('guide.pdf').click({ button: 'right' });
  await reader.getByRole('menuitem', { name: transfer.saveOne }).click();
  const dialog = reader.getByRole('dialog', { name: transfer.saveTitle });
  // The reader's drive has its own guide.pdf: the taken name is refused, a new one is saved.
  await dialog.getByRole('button', { name: transfer.saveTitle }).click();
  await reader.getByText(transfer.nameConflict).waitFor();
  await dialog.getByLabel(transfer.targetName('guide.pdf')).fill('راهنمای دریافتی.pdf');
  await dialog.getByRole('button', { name: transfer.saveTitle }).click();
  await reader.getByText(transfer.saved).waitFor();
  await dialog.waitFor({ state: 'detached' });

  const listing = (await (await api(people.reader, '/v1/drive/nodes?page=1&limit=100')).json()) as { items: DriveNode[] };
  const saved = listing.items.find((node) => node.name === 'راهنمای دریافتی.pdf');
  expect(saved?.sizeBytes).toBe(guide.bytes.length);
  const address = (await (await api(people.reader, `/v1/drive/nodes/${saved!.id}/url`)).json()) as { url: string };
  expect(Buffer.compare(Buffer.from(await (await fetch(address.url)).arrayBuffer()), guide.bytes)).toBe(0);

  // The row's actions menu offers the same.
  await attachments.getByRole('button', { name: mail.fileActions('guide.pdf') }).click();
  await reader.getByRole('menuitem', { name: transfer.saveOne }).waitFor();
  await reader.keyboard.press('Escape');
});

test('attachment addresses are signed, expire and are made only for people who may read the file', async () => {
  const [attachment] = (await receivedMail()).attachments;
  const cases = [
    { who: people.reader, status: 200 },
    { who: people.sender, status: 200 },
    { who: people.blindReader, status: 404 },
  ];
  for (const { who, status } of cases) expect([who.email, (await api(who, `/v1/mail/attachments/${attachment!.id}/url`)).status]).toEqual([who.email, status]);
  for (const { who, status } of cases) {
    const ticket = await api(who, `/v1/mail/attachments/${attachment!.id}/transfer-tickets`, { method: 'POST', body: '{}' });
    expect([who.email, ticket.status]).toEqual([who.email, status === 200 ? 201 : 404]);
  }

  const { url } = (await (await api(people.reader, `/v1/mail/attachments/${attachment!.id}/url`)).json()) as { url: string };
  const [, expires, signature] = /\/(\d+)\/([\w-]+)$/.exec(url)!;
  const forged = [
    url.replace(`/${expires}/`, `/${Number(expires) + 60_000}/`),
    url.replace(signature!, `${signature!.slice(0, -2)}AA`),
    url.replace(/\/storage\/mail-downloads\/[^/]+\//, '/storage/mail-downloads/other/'),
  ];
  for (const address of forged) expect((await fetch(address)).status).toBe(404);
  const now = Date.now();
  vi.spyOn(Date, 'now').mockReturnValue(now + 6 * 60_000);
  try {
    expect((await fetch(url)).status).toBe(410);
  } finally {
    vi.restoreAllMocks();
  }
});

test('a mail whose body holds malformed download addresses opens for its recipient, on the page too, the addresses left as they are', async () => {
  const malformed = ['/storage/mail-downloads/%ZZ/1/AAAA', '/storage/mail-downloads/%/1/AAAA'];
  const body = `<p>نشانی خراب</p>${malformed.map((address) => `<p><img src="${address}"></p>`).join('')}`;
  const sent = await api(people.sender, '/v1/mail/messages', {
    method: 'POST',
    body: JSON.stringify({ subject: 'نشانی خراب', body, to: [people.reader.id], cc: [], bcc: [], attachmentIds: [] }),
  });
  expect(sent.status).toBe(201);
  const { id } = (await sent.json()) as { id: string };
  const opened = await api(people.reader, `/v1/mail/messages/${id}`);
  expect(opened.status).toBe(200);
  expect(mailDetailSchema.parse(await opened.json()).body).toBe(body);
  for (const address of malformed) expect([address, (await fetch(`${service.origin}${address}`)).status]).toEqual([address, 404]);

  await reader.goto(`${service.origin}/panel/messages?id=${id}`);
  const shown = reader.getByTestId('mail-body');
  await shown.getByText('نشانی خراب').waitFor();
  expect(await shown.locator('img').count()).toBe(malformed.length);
});
