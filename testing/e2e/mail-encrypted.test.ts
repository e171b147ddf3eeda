// Encrypted mail between three people of the demo organisation in real browsers: the sender
// makes a key on the key page and downloads its file, mails the reader with a blind copy to a
// third person and an attachment; the reader opens it with the key file, the blind reader's copy
// names no blind copy, and the attachment downloads.
import { readFile } from 'node:fs/promises';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { editorMessages } from '../../web/app/editor/messages.ts';
import { composeMessages, encryptionSectionMessages } from '../../web/app/mail/compose/messages.ts';
import { encryptMailBody } from '../../web/app/mail/mail-crypto.ts';
import { format as formatJalali } from 'date-fns-jalali';
import { mailDetailSchema } from '../../web/app/mail/mail-contracts.ts';
import { decryptMessages, keyPageMessages, mailboxEmptyMessages, mailMessages, mailboxLabels, reminderMessages } from '../../web/app/mail/messages.ts';
import { mailTestUsers } from '../service/areas/mail-test-people.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback, type LoopbackGuard } from './harness/loopback-guard.ts';
import { moveServiceClock, PAST_ADDRESS_LIFETIME_MS } from '../service/service-clock.ts';
import { pictureLoaded } from './harness/pictures.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { WEB_DIST } from './harness/static-site.ts';
import { addressTo } from './harness/mail-compose-page.ts';

const PASSWORD = 'mail-e2e-password-7';
const people = mailTestUsers(PASSWORD);
const BODY = '<p dir="auto">جلسه فردا ساعت <strong>۱۰</strong> برگزار می‌شود.</p>';
const ATTACHMENT = { name: 'برنامه.pdf', content: '%PDF-1.4 agenda' };
const PICTURE = resolve(import.meta.dirname, '../../config/icons/128x128.png');

interface Person {
  browser: TestBrowser;
  guard: LoopbackGuard;
  page: Page;
  errors: string[];
}

let service: TestService;
let sender: Person;
let reader: Person;
let blindReader: Person;
let keyFile = '';
let keyText = '';
let messageId = '';
vi.setConfig({ testTimeout: 90_000, hookTimeout: 90_000 });

async function open(person: { email: string }): Promise<Person> {
  const browser = await launchBrowser();
  const guard = await guardLoopback(browser.context);
  const page = await browser.context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await setUpServerAndSignIn(page, service.origin, { email: person.email, password: PASSWORD });
  return { browser, guard, page, errors };
}

beforeAll(async () => {
  service = await startTestService({ webRoot: WEB_DIST, users: people.users });
  [sender, reader, blindReader] = await Promise.all([open(people.sender), open(people.reader), open(people.blindReader)]);
});
afterAll(async () => {
  await Promise.all([sender, reader, blindReader].map((person) => person?.browser.close()));
  await service?.close();
});

async function uploadAttachment(token: string): Promise<string> {
  const form = new FormData();
  form.append('file', new File([ATTACHMENT.content], ATTACHMENT.name, { type: 'application/pdf' }));
  const answer = await fetch(`${service.origin}/v1/mail/attachments`, { method: 'POST', headers: { Authorization: `Bearer ${token}` }, body: form });
  return ((await answer.json()) as { id: string }).id;
}

const stateChanges = () => service.requests.filter((request) => request.method === 'PATCH' && request.path === `/v1/mail/messages/${messageId}/state`);
let readerAuthorization: string | undefined;

async function openMessage(page: Page) {
  await page.goto(`${service.origin}/panel/messages`);
  const card = page.locator(`[data-testid="mail-card"][data-message-id="${messageId}"]`);
  await card.waitFor();
  await card.click();
  await page.getByText(decryptMessages.lockedText).waitFor();
}

test('the sender makes a key, downloads its file and stores it', async () => {
  const { page } = sender;
  await page.goto(`${service.origin}/account/encryption-keys`);
  await page.getByText(keyPageMessages.inactiveTitle).waitFor();
  await page.getByRole('button', { name: keyPageMessages.activate }).click();
  const dialog = page.getByRole('dialog', { name: keyPageMessages.dialogTitle });
  await dialog.getByRole('button', { name: keyPageMessages.startGenerating }).click();
  const store = dialog.getByRole('button', { name: keyPageMessages.store });
  await store.waitFor();
  expect(await store.isDisabled()).toBe(true);

  const [download] = await Promise.all([page.waitForEvent('download'), dialog.getByRole('button', { name: keyPageMessages.download }).click()]);
  expect(download.suggestedFilename()).toBe('encryption-private-key.key');
  keyFile = (await download.path())!;
  keyText = await readFile(keyFile, 'utf8');
  expect(keyText).toMatch(/^[A-Za-z0-9+/]{43}=$/);
  await dialog.getByRole('button', { name: keyPageMessages.downloadAgain }).waitFor();
  await store.click();
  await dialog.getByText(keyPageMessages.doneTitle).waitFor();
  // The corner button has the same name as the footer's.
  await dialog.getByRole('button', { name: keyPageMessages.close }).last().click();

  await page.getByText(keyPageMessages.activeTitle).waitFor();
  expect(await page.getByTestId('stored-public-key').textContent()).toBe(`${keyText.slice(0, 6)}${'•'.repeat(32)}${keyText.slice(-6)}`);
  const stored = await fetch(`${service.origin}/v1/me/encryption-key`, { headers: { Authorization: `Bearer ${service.sessions.open(people.sender.id).accessToken}` } });
  expect(await stored.json()).toEqual({ encryptionPublicKey: keyText });
});

test('the reader gets the mail locked, refuses a wrong key and opens it with the sender’s key file', async () => {
  // Composing is not part of this client yet: the mail goes out the way the composer sends it.
  const token = service.sessions.open(people.sender.id).accessToken;
  const attachmentId = await uploadAttachment(token);
  const sent = await fetch(`${service.origin}/v1/mail/messages`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: JSON.stringify({
      subject: 'Re:  برنامه جلسه',
      body: await encryptMailBody(BODY, keyText),
      to: [people.reader.id],
      cc: [],
      bcc: [people.blindReader.id],
      attachmentIds: [attachmentId],
      isEncrypted: true,
    }),
  });
  messageId = ((await sent.json()) as { id: string }).id;

  const { page } = reader;
  await page.goto(`${service.origin}/panel/messages`);
  await expect.poll(() => page.getByTestId('mail-unread-badge').textContent()).toBe('۱');
  const card = page.locator(`[data-testid="mail-card"][data-message-id="${messageId}"]`);
  expect(await card.textContent()).toContain(mailMessages.encryptedExcerpt);
  expect(await card.getByTestId('reply-marker').count()).toBe(1);
  await openMessage(page);
  expect(new URL(page.url()).searchParams.get('id')).toBe(messageId);
  expect(await page.getByTestId('mail-recipient').allTextContents()).toEqual([people.reader.fullName]);
  // Opening it marks it read once, and the inbox badge goes.
  await expect.poll(() => page.getByTestId('mail-unread-badge').count()).toBe(0);
  expect(stateChanges()).toHaveLength(1);
  readerAuthorization = stateChanges()[0]?.authorization;

  await page.getByRole('button', { name: decryptMessages.open }).click();
  const dialog = page.getByRole('dialog', { name: decryptMessages.dialogTitle });
  await dialog.getByRole('button', { name: decryptMessages.reveal }).click();
  await dialog.getByLabel(decryptMessages.keyLabel).fill(btoa(String.fromCharCode(...new Uint8Array(32).fill(1))));
  await dialog.getByRole('button', { name: decryptMessages.decrypt, exact: true }).click();
  await dialog.getByText('کلید نامعتبر است یا پیام تغییر کرده است').waitFor();

  await dialog.getByTestId('key-file').setInputFiles(keyFile);
  await dialog.getByText(decryptMessages.validKey).waitFor();
  await dialog.getByRole('button', { name: decryptMessages.decrypt, exact: true }).click();
  await page.getByText(decryptMessages.decryptedBand).waitFor();
  expect(await page.getByTestId('mail-body').innerHTML()).toBe(BODY);

  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: mailMessages.downloadFile(ATTACHMENT.name) }).click()]);
  expect([download.suggestedFilename(), await readFile((await download.path())!, 'utf8')]).toEqual([ATTACHMENT.name, ATTACHMENT.content]);

  await page.getByRole('button', { name: decryptMessages.lockAgain }).click();
  await page.getByText(decryptMessages.lockedText).waitFor();
});

test('the blind copy is delivered, and its reader is named to no one but the sender', async () => {
  const { page } = blindReader;
  await openMessage(page);
  expect(await page.getByTestId('mail-recipient').allTextContents()).toEqual([people.reader.fullName]);
  expect(await page.locator('main, body').first().textContent()).not.toContain(people.blindReader.fullName);

  await sender.page.goto(`${service.origin}/panel/messages?type=sent`);
  const card = sender.page.locator(`[data-testid="mail-card"][data-message-id="${messageId}"]`);
  await card.waitFor();
  expect(await card.textContent()).toContain('۲');
  await card.click();
  await sender.page.getByText(decryptMessages.lockedText).waitFor();
  // The sender's own message in the sent mailbox: no sender line, no archive, trash or reminder.
  expect(await sender.page.getByTestId('mail-sender').count()).toBe(0);
  for (const label of [mailMessages.archive, mailMessages.moveToTrash]) expect(await sender.page.getByRole('button', { name: label }).count()).toBe(0);
});

test('the reader finds the mail by search, and the filter button counts the search', async () => {
  const { page } = reader;
  await page.goto(`${service.origin}/panel/messages`);
  const search = page.getByRole('textbox', { name: mailMessages.searchPlaceholder });
  await search.fill('جلسه');
  await expect.poll(() => page.getByTestId('filter-count').textContent()).toBe('۱');
  await page.locator(`[data-testid="mail-card"][data-message-id="${messageId}"]`).waitFor();
  await search.fill('نیست');
  await page.getByText(mailboxEmptyMessages.inbox).waitFor();
  await page.getByRole('button', { name: mailMessages.searchClear }).click();
  await expect.poll(() => page.getByTestId('filter-count').count()).toBe(0);
  expect(await search.evaluate((input) => input === document.activeElement)).toBe(true);
});

test('the reader sets a reminder on a picked Jalali day and clears it again', async () => {
  const { page } = reader;
  await openMessage(page);
  await page.getByRole('button', { name: reminderMessages.button, exact: true }).click();
  await page.getByRole('button', { name: 'رفتن به ماه بعد' }).click();
  await page.locator('.rdp-day:not(.rdp-outside) button').first().click();
  await page.getByLabel(reminderMessages.timeLabel).fill('09:30');
  await page.getByRole('button', { name: reminderMessages.submit }).click();
  await page.getByText(reminderMessages.setToast).waitFor();
  const reminder = mailDetailSchema.parse(await (await fetch(`${service.origin}/v1/mail/messages/${messageId}`, { headers: { Authorization: readerAuthorization! } })).json());
  const at = new Date(reminder.remindAt!);
  // The first day of next Jalali month, at the typed local time.
  expect([formatJalali(at, 'd'), at.getHours(), at.getMinutes(), reminder.reminderTimezone]).toEqual(['1', 9, 30, Intl.DateTimeFormat().resolvedOptions().timeZone]);
  const card = page.locator(`[data-testid="mail-card"][data-message-id="${messageId}"]`);
  await card.getByRole('img', { name: mailMessages.activeReminder }).waitFor();

  await page.getByRole('button', { name: reminderMessages.button, exact: true }).click();
  await page.getByText(reminderMessages.summaryTitle).waitFor();
  await page.getByRole('button', { name: reminderMessages.clear }).click();
  await page.getByText(reminderMessages.clearedToast).waitFor();
  await expect.poll(() => card.getByRole('img', { name: mailMessages.activeReminder }).count()).toBe(0);
});

test('the reader opens the read mail again without marking it, archives it and finds it in the archive', async () => {
  const { page } = reader;
  await openMessage(page);
  const byReader = () => stateChanges().filter((request) => request.authorization === readerAuthorization);
  expect(byReader()).toHaveLength(1);
  await page.getByRole('button', { name: mailMessages.archive }).click();
  await page.getByText(mailMessages.archivedToast).waitFor();
  expect(byReader()).toHaveLength(2);
  await page.getByText(mailMessages.noMessageSelected).waitFor();
  expect(new URL(page.url()).searchParams.has('id')).toBe(false);
  await page.getByRole('link', { name: mailboxLabels.archived }).click();
  await page.locator(`[data-testid="mail-card"][data-message-id="${messageId}"]`).waitFor();
  for (const person of [sender, reader, blindReader]) {
    expect(person.guard.refused).toEqual([]);
    expect(person.errors).toEqual([]);
  }
});

// Opens the chosen sealed mail with the sender's key file; its picture arrives.
async function decryptWithKeyFile(page: Page) {
  await page.getByRole('button', { name: decryptMessages.open }).click();
  const dialog = page.getByRole('dialog', { name: decryptMessages.dialogTitle });
  await dialog.getByTestId('key-file').setInputFiles(keyFile);
  await dialog.getByRole('button', { name: decryptMessages.decrypt, exact: true }).click();
  await page.getByText(decryptMessages.decryptedBand).waitFor();
  await expect.poll(() => page.getByTestId('mail-body').locator('img').evaluate(pictureLoaded), { timeout: 20_000 }).toBe(true);
}

test('a picture written into an encrypted mail shows for its reader after its first address expired', async () => {
  const { page } = sender;
  await page.goto(`${service.origin}/panel/compose`);
  await page.getByLabel(composeMessages.subject, { exact: true }).fill('نمودار سری');
  await addressTo(page, people.reader.fullName!);
  await page.getByRole('textbox', { name: /ناحیه ویرایش متن/ }).first().click();
  await page.keyboard.type('نمودار فروش');
  await page.getByRole('button', { name: editorMessages.imageLabel }).click();
  await page.getByTestId('image-upload-input').setInputFiles(PICTURE);
  await expect.poll(() => page.locator('.simple-editor img').evaluate(pictureLoaded), { timeout: 20_000 }).toBe(true);
  await page.getByRole('switch', { name: encryptionSectionMessages.compose.label }).click();
  await page.getByPlaceholder(encryptionSectionMessages.placeholder).fill(keyText);
  await page.getByText(encryptionSectionMessages.compose.valid).waitFor();
  await page.getByRole('button', { name: composeMessages.sendEncrypted, exact: true }).first().click();
  await page.getByText(composeMessages.sentEncrypted).waitFor();

  const restore = moveServiceClock(PAST_ADDRESS_LIFETIME_MS);
  try {
    const opened = reader.page;
    await opened.goto(`${service.origin}/panel/messages`);
    await opened.getByTestId('mail-card').filter({ hasText: 'نمودار سری' }).click();
    await decryptWithKeyFile(opened);
  } finally {
    restore();
  }
});

test('choosing another mail shows that mail alone, and the decrypted one is locked again when chosen back', async () => {
  const token = service.sessions.open(people.sender.id).accessToken;
  const plain = await fetch(`${service.origin}/v1/mail/messages`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: JSON.stringify({ subject: 'یادداشت ساده', body: '<p>متن آشکار</p>', to: [people.reader.id], cc: [], bcc: [], attachmentIds: [] }),
  });
  const plainId = ((await plain.json()) as { id: string }).id;
  const { page } = reader;
  await page.goto(`${service.origin}/panel/messages`);
  const sealed = page.getByTestId('mail-card').filter({ hasText: 'نمودار سری' });
  const open = page.locator(`[data-testid="mail-card"][data-message-id="${plainId}"]`);
  await sealed.click();
  await decryptWithKeyFile(page);

  // Back and forth: each time only the chosen mail is on screen, once.
  const shown = async () => ({
    bodies: await page.getByTestId('mail-body').allTextContents(),
    locked: await page.getByText(decryptMessages.lockedText).count(),
    decrypted: await page.getByText(decryptMessages.decryptedBand).count(),
    pictures: await page.getByTestId('mail-body').locator('img').count(),
  });
  for (let round = 0; round < 3; round += 1) {
    await open.click();
    await expect.poll(shown, { timeout: 20_000 }).toEqual({ bodies: ['متن آشکار'], locked: 0, decrypted: 0, pictures: 0 });
    await sealed.click();
    await expect.poll(shown, { timeout: 20_000 }).toEqual({ bodies: [], locked: 1, decrypted: 0, pictures: 0 });
  }
});

test('the sender deletes the key and the page says so at once', async () => {
  const { page } = sender;
  await page.goto(`${service.origin}/account/encryption-keys`);
  await page.getByText(keyPageMessages.activeTitle).waitFor();
  await page.getByRole('button', { name: keyPageMessages.deleteKeys }).click();
  const dialog = page.getByRole('dialog', { name: keyPageMessages.deleteTitle });
  await dialog.getByRole('button', { name: keyPageMessages.deleteKeys }).click();
  await page.getByText(keyPageMessages.deleted).waitFor();
  await page.getByText(keyPageMessages.inactiveTitle).waitFor();
  expect(await page.getByRole('button', { name: keyPageMessages.activate }).isVisible()).toBe(true);
  expect(sender.errors).toEqual([]);
});
