// Writing mail in real browsers against the test service: a draft that outlives a closed window,
// a version conflict made from a second tab and resolved without losing the edits, no trace of
// one person's draft for the next person on the same browser, and templates and signatures.
import { readdir, readFile } from 'node:fs/promises';
import { resolve } from 'node:path';
import type { BrowserContext, Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { transferMessages as transferText } from '../../web/app/drive/transfers/messages.ts';
import { editorMessages as editorText } from '../../web/app/editor/messages.ts';
import { composeMessages as compose, encryptionSectionMessages as encryptionText } from '../../web/app/mail/compose/messages.ts';
import { mailDetailSchema, mailPageSchema } from '../../web/app/mail/mail-contracts.ts';
import { mailMessages as mailText } from '../../web/app/mail/messages.ts';
import { signatureMessages as signatures } from '../../web/app/mail/signatures/messages.ts';
import { templatePageMessages as templates } from '../../web/app/mail/templates/messages.ts';
import { mailTestUsers } from '../service/areas/mail-test-people.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { holdRequests } from './harness/held-requests.ts';
import { guardLoopback, type LoopbackGuard } from './harness/loopback-guard.ts';
import { expireEveryAddress } from './harness/address-expiry.ts';
import { addressTo } from './harness/mail-compose-page.ts';
import { moveServiceClock, PAST_ADDRESS_LIFETIME_MS } from '../service/service-clock.ts';
import { pictureLoaded } from './harness/pictures.ts';
import { setUpServerAndSignIn, submitPasswordForm } from './harness/sign-in.ts';
import { WEB_DIST } from './harness/static-site.ts';

const PASSWORD = 'compose-e2e-password-5';
const people = mailTestUsers(PASSWORD);
const COPY_PREFIX = 'compose-draft-fallback';
const PICTURE = resolve(import.meta.dirname, '../../config/icons/128x128.png');

let service: TestService;
let browser: TestBrowser;
let guard: LoopbackGuard;
// A second browser profile, where one person signs out and the next signs in.
let shared: TestBrowser;
let sharedGuard: LoopbackGuard;
vi.setConfig({ testTimeout: 120_000, hookTimeout: 90_000 });

beforeAll(async () => {
  service = await startTestService({ webRoot: WEB_DIST, users: people.users });
  browser = await launchBrowser();
  guard = await guardLoopback(browser.context);
  const page = await browser.context.newPage();
  await setUpServerAndSignIn(page, service.origin, { email: people.sender.email, password: PASSWORD });
  await page.close();
});
afterAll(async () => {
  expect(guard?.refused).toEqual([]);
  expect(sharedGuard?.refused ?? []).toEqual([]);
  await shared?.close();
  await browser?.close();
  await service?.close();
});

const api = async (who: { id: string }, path: string) =>
  (await fetch(`${service.origin}${path}`, { headers: { Authorization: `Bearer ${service.sessions.open(who.id).accessToken}` } })).json();

async function openPage(context: BrowserContext, path: string): Promise<Page> {
  const page = await context.newPage();
  await page.goto(`${service.origin}${path}`);
  return page;
}

const editor = (page: Page) => page.getByRole('textbox', { name: /ناحیه ویرایش متن/ }).first();

async function writeMail(page: Page, subject: string, body: string) {
  await page.getByLabel(compose.subject, { exact: true }).fill(subject);
  await addressTo(page, people.reader.fullName!);
  await editor(page).click();
  await page.keyboard.type(body);
}

const storedCopies = (page: Page) =>
  page.evaluate((prefix) => Object.keys(localStorage).filter((key) => key.startsWith(prefix)).map((key) => [key, localStorage.getItem(key) ?? '']), COPY_PREFIX);

async function waitForCopy(page: Page, text: string) {
  await vi.waitFor(async () => expect((await storedCopies(page)).some((entry) => (entry[1] ?? '').includes(text))).toBe(true), { timeout: 30_000, interval: 250 });
}

describe('composing', () => {
  test('a mail left half-written when the window closes is there again, and goes out from there', async () => {
    const first = await openPage(browser.context, '/panel/compose');
    await first.getByRole('heading', { name: compose.composeTitle }).waitFor();
    await writeMail(first, 'گزارش هفتگی', 'پیش‌نویس گزارش');
    await first.getByLabel(compose.tags).fill('گزارش');
    await first.getByLabel(compose.tags).press('Enter');
    await waitForCopy(first, 'پیش‌نویس گزارش');
    await first.close();

    const again = await openPage(browser.context, '/panel/compose');
    await again.getByRole('heading', { name: compose.composeTitle }).waitFor();
    expect(await again.getByLabel(compose.subject, { exact: true }).inputValue()).toBe('گزارش هفتگی');
    await again.getByTestId('recipients-to').getByText(people.reader.id).waitFor();
    await again.getByText('گزارش', { exact: true }).waitFor();
    await expect.poll(() => editor(again).textContent()).toContain('پیش‌نویس گزارش');

    await again.getByRole('button', { name: compose.send, exact: true }).click();
    await again.waitForURL(/\/panel\/messages$/);
    await again.getByText(compose.sent).waitFor();
    const inbox = mailPageSchema.parse(await api(people.reader, '/v1/mail/messages?mailbox=inbox&limit=20'));
    const received = inbox.items.find((item) => item.subject === 'گزارش هفتگی');
    expect(received?.snippet).toContain('پیش‌نویس گزارش');

    // Sent: nothing comes back on the next visit.
    await again.goto(`${service.origin}/panel/compose`);
    await again.getByRole('heading', { name: compose.composeTitle }).waitFor();
    expect(await again.getByLabel(compose.subject, { exact: true }).inputValue()).toBe('');
    expect(await storedCopies(again)).toEqual([]);
    await again.close();
  });
});

const PDF = { name: 'پیوست گزارش.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4 report') };

// A mail as a person writes it whole: subject, recipient, body with a picture, a picture and a PDF
// attached from the computer.
async function writeFullMail(page: Page, subject: string) {
  await writeMail(page, subject, 'متن کامل');
  await page.getByRole('button', { name: editorText.imageLabel }).click();
  await page.getByTestId('image-upload-input').setInputFiles(PICTURE);
  await expect.poll(() => editor(page).locator('img').evaluate(pictureLoaded), { timeout: 20_000 }).toBe(true);
  await page.getByLabel(transferText.chooseFromComputer).setInputFiles([{ name: 'نقشه.png', mimeType: 'image/png', buffer: await readFile(PICTURE) }, PDF]);
  await expect.poll(() => page.getByTestId('mail-attachment').evaluateAll((rows) => rows.map((row) => row.getAttribute('data-uploading'))), { timeout: 20_000 }).toEqual(['false', 'false']);
}

describe('a written mail and its local copy', () => {
  // The mailbox page's code is fetched when the send leads there; until it arrives the compose
  // page stays on screen, and «ایجاد پیام» may be pressed on it.
  test.each([
    ['arrives at once', false],
    ['is still on its way when «ایجاد پیام» is pressed', true],
  ])('a sent mail does not come back in the next compose page: the mailbox page %s', async (_road, slow) => {
    const page = await openPage(browser.context, '/panel/compose');
    await page.getByRole('heading', { name: compose.composeTitle }).waitFor();
    const mailboxCode = `/assets/${(await readdir(resolve(WEB_DIST, 'assets'))).find((name) => /^MailboxPage-.*\.js$/.test(name))}`;
    const held = slow ? await holdRequests(page, 'GET', mailboxCode) : null;
    const subject = `نامه کامل ${slow ? 'کند' : 'تند'}`;
    await writeFullMail(page, subject);
    await waitForCopy(page, subject);
    await page.getByRole('button', { name: compose.send, exact: true }).click();
    await page.getByText(compose.sent).waitFor();
    await page.waitForURL(/\/panel\/messages$/);
    if (held) await expect.poll(() => held.held.length, { timeout: 20_000 }).toBe(1);

    await page.getByRole('link', { name: mailText.newMessage }).click();
    await page.waitForURL(/\/panel\/compose$/);
    held?.open();
    await page.getByRole('heading', { name: compose.composeTitle }).waitFor();
    await expect.poll(() => editor(page).count(), { timeout: 20_000 }).toBe(1);
    expect([await subjectField(page).inputValue(), await page.getByTestId('mail-attachment').count(), await editor(page).textContent(), await storedCopies(page)]).toEqual(['', 0, '', []]);
    const sent = mailPageSchema.parse(await api(people.sender, '/v1/mail/messages?mailbox=sent&limit=20'));
    expect(sent.items.filter((item) => item.subject === subject)).toHaveLength(1);
    await page.close();
  });

  test('a mail reopened from its local copy after its addresses expired shows its picture and downloads its PDF', async () => {
    // A browser of its own: the page's clock is moved, and a clock belongs to the whole profile.
    const own = await launchBrowser();
    const ownGuard = await guardLoopback(own.context);
    const page = await own.context.newPage();
    await page.clock.install();
    await setUpServerAndSignIn(page, service.origin, { email: people.sender.email, password: PASSWORD });
    await page.goto(`${service.origin}/panel/compose`);
    await page.getByRole('heading', { name: compose.composeTitle }).waitFor();
    await writeFullMail(page, 'نامه ماندگار');
    await waitForCopy(page, 'نامه ماندگار');
    const restore = await expireEveryAddress(page);
    try {
      await page.reload();
      await expect.poll(() => subjectField(page).inputValue(), { timeout: 20_000 }).toBe('نامه ماندگار');
      const rows = page.getByTestId('mail-attachment');
      await expect.poll(() => rows.locator('img').evaluate(pictureLoaded), { timeout: 20_000 }).toBe(true);
      const saved = page.waitForEvent('download', { timeout: 20_000 });
      await rows.filter({ hasText: PDF.name }).getByRole('button', { name: compose.download }).click();
      const download = await saved;
      expect([download.suggestedFilename(), await download.failure()]).toEqual([PDF.name, null]);
      expect(await readFile((await download.path())!, 'utf8')).toBe(PDF.buffer.toString());
    } finally {
      restore();
      expect(ownGuard.refused).toEqual([]);
      await own.close();
    }
  });
});

const shell = (page: Page) => page.getByTestId('compose-shell');
const leaveDialog = (page: Page) => page.getByRole('dialog', { name: compose.leaveTitle });
const subjectField = (page: Page) => page.getByLabel(compose.subject, { exact: true });

async function saveOnTheWayOut(page: Page) {
  await shell(page).locator('header').getByRole('button', { name: compose.cancel }).click();
  await leaveDialog(page).getByRole('button', { name: compose.leaveSave }).click();
}

async function draftNamed(subject: string): Promise<string> {
  const drafts = mailPageSchema.parse(await api(people.sender, '/v1/mail/messages?mailbox=draft&limit=20'));
  const found = drafts.items.find((item) => item.subject === subject);
  if (!found) throw new Error(`no draft named ${subject}`);
  return found.id;
}

async function openDraft(page: Page, id: string, subject: string) {
  await page.goto(`${service.origin}/panel/messages?type=draft&id=${id}`);
  await page.getByRole('heading', { name: compose.draftTitle }).waitFor();
  await expect.poll(() => subjectField(page).inputValue()).toBe(subject);
}

describe('sealed mail', () => {
  test('with encryption on, neither the local copy nor the service draft holds the body', async () => {
    const page = await openPage(browser.context, '/panel/compose');
    await writeMail(page, 'پرونده سری', 'متن بسیار سری');
    await page.getByRole('switch', { name: encryptionText.compose.label }).click();
    await vi.waitFor(
      async () => {
        const copies = (await storedCopies(page)).map((entry) => entry[1] ?? '');
        expect(copies.some((copy) => copy.includes('پرونده سری'))).toBe(true);
        expect(copies.join('')).not.toContain('متن بسیار سری');
      },
      { timeout: 30_000, interval: 250 },
    );
    // The writer is told before leaving that the text will not be kept.
    await shell(page).locator('header').getByRole('button', { name: compose.cancel }).click();
    await leaveDialog(page).getByRole('alert').filter({ hasText: compose.leaveSealedBody }).waitFor();
    await leaveDialog(page).getByRole('button', { name: compose.leaveSave }).click();
    await page.waitForURL(/\/panel\/messages$/);
    const stored = mailDetailSchema.parse(await api(people.sender, `/v1/mail/messages/${await draftNamed('پرونده سری')}`));
    expect(stored.body).toBe('');
    await page.close();
  });
});

describe('checks and marks', () => {
  test('an error goes as soon as its field is filled; the other stays until its own is', async () => {
    const page = await openPage(browser.context, '/panel/compose');
    await page.getByRole('heading', { name: compose.composeTitle }).waitFor();
    await shell(page).locator('header').getByRole('button', { name: compose.send, exact: true }).click();
    await page.getByText(compose.subjectRequired).waitFor();
    await page.getByText(compose.toRequired).waitFor();
    await page.getByLabel(compose.subject, { exact: true }).fill('گزارش');
    await page.getByText(compose.subjectRequired).waitFor({ state: 'detached' });
    expect(await page.getByText(compose.toRequired).isVisible()).toBe(true);
    await addressTo(page, people.reader.fullName!);
    await page.getByText(compose.toRequired).waitFor({ state: 'detached' });
    await shell(page).locator('header').getByRole('button', { name: compose.cancel }).click();
    await leaveDialog(page).getByRole('button', { name: compose.leaveDiscard }).click();
    await page.waitForURL(/\/panel\/messages$/);
    await page.close();
  });

  test('the reader’s own mark turns to read once the message is opened', async () => {
    const sent = await fetch(`${service.origin}/v1/mail/messages`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${service.sessions.open(people.reader.id).accessToken}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ subject: 'نامه برای خواندن', body: '<p>سلام</p>', to: [people.sender.id], cc: [], bcc: [], attachmentIds: [] }),
    });
    expect(sent.status).toBe(201);
    const page = await openPage(browser.context, '/panel/messages');
    await page.getByRole('button').filter({ hasText: 'نامه برای خواندن' }).click();
    const own = page.getByTestId('mail-recipient').filter({ hasText: people.sender.fullName! });
    await own.getByLabel(mailText.recipientRead).waitFor();
    await page.close();
  });
});

describe('drafts on the service', () => {
  test('a version conflict made from a second tab is resolved without losing the edits', async () => {
    const tab = await openPage(browser.context, '/panel/compose');
    await tab.getByRole('heading', { name: compose.composeTitle }).waitFor();
    await writeMail(tab, 'برنامه سفر', 'نسخه نخست');
    await saveOnTheWayOut(tab);
    await tab.waitForURL(/\/panel\/messages$/);
    const id = await draftNamed('برنامه سفر');

    await openDraft(tab, id, 'برنامه سفر');
    const other = await browser.context.newPage();
    await openDraft(other, id, 'برنامه سفر');
    await subjectField(other).fill('برنامه سفر همکار');
    await saveOnTheWayOut(other);
    await shell(other).waitFor({ state: 'detached' });

    await editor(tab).click();
    await tab.keyboard.press('End');
    await tab.keyboard.type(' و ویرایش من');
    await saveOnTheWayOut(tab);
    // The question stays open after the refusal; the band shows once the person stays.
    await tab.getByText(compose.saveFailed).waitFor();
    await leaveDialog(tab).getByRole('button', { name: compose.cancel }).click();
    await tab.getByRole('alert').filter({ hasText: compose.versionConflict }).waitFor();

    await tab.getByRole('button', { name: compose.reload }).click();
    await expect.poll(() => subjectField(tab).inputValue()).toBe('برنامه سفر همکار');
    await tab.getByRole('button', { name: compose.restoreEdits }).click();
    expect(await subjectField(tab).inputValue()).toBe('برنامه سفر');
    await expect.poll(() => editor(tab).textContent()).toContain('ویرایش من');

    await saveOnTheWayOut(tab);
    // Closed once saved; a refused save would keep it open.
    await shell(tab).waitFor({ state: 'detached' });
    const stored = mailDetailSchema.parse(await api(people.sender, `/v1/mail/messages/${id}`));
    expect(stored).toMatchObject({ status: 'draft', subject: 'برنامه سفر', version: 3 });
    expect(stored.body).toContain('ویرایش من');
    await Promise.all([tab.close(), other.close()]);
  });
});

async function uploadAsSender(name: string): Promise<string> {
  const form = new FormData();
  form.append('file', new File(['%PDF-1.4\n'], name, { type: 'application/pdf' }));
  const response = await fetch(`${service.origin}/v1/mail/attachments`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${service.sessions.open(people.sender.id).accessToken}` },
    body: form,
  });
  return ((await response.json()) as { id: string }).id;
}

// Where a name cut for room loses its letters: whether its first and its last letter are inside
// the row's box.
function visibleEnds(name: Locator) {
  return name.evaluate((element) => {
    const box = element.getBoundingClientRect();
    const text = element.firstChild!;
    const letter = (at: number) => {
      const range = document.createRange();
      range.setStart(text, at);
      range.setEnd(text, at + 1);
      const shown = range.getBoundingClientRect();
      return shown.left >= box.left - 0.5 && shown.right <= box.right + 0.5;
    };
    return { cut: element.scrollWidth > element.clientWidth, first: letter(0), last: letter((text.textContent ?? '').length - 1) };
  });
}

describe('the draft editor on a laptop screen', () => {
  test.each([
    { script: 'Latin', name: 'quarterly-budget-review-for-the-product-team-with-every-appendix-and-all-the-figures.pdf' },
    { script: 'Persian', name: 'گزارش-فصلی-بودجه-تیم-محصول-همراه-با-همه-پیوست‌ها-و-جدول‌های-هزینه-و-درآمد-سال.pdf' },
  ])('a long $script file name keeps its start and is cut at its end', async ({ name }) => {
    const subject = `پیوست ${name.slice(0, 8)}`;
    const attachmentId = await uploadAsSender(name);
    const draft = await fetch(`${service.origin}/v1/mail/drafts`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${service.sessions.open(people.sender.id).accessToken}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ subject, body: '<p>متن</p>', to: [people.reader.id], cc: [], bcc: [], tags: [], attachmentIds: [attachmentId] }),
    });
    const { id } = (await draft.json()) as { id: string };
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 1366, height: 768 });
    await openDraft(page, id, subject);
    const shown = page.getByTestId('mail-attachment').getByText(name, { exact: true });
    await shown.waitFor();
    expect(await visibleEnds(shown)).toEqual({ cut: true, first: true, last: false });
    await page.close();
  });
});

describe('one browser, two people', () => {
  test('after signing out, the next person on this browser finds no trace of the first one’s draft', async () => {
    shared = await launchBrowser();
    sharedGuard = await guardLoopback(shared.context);
    const page = await shared.context.newPage();
    await setUpServerAndSignIn(page, service.origin, { email: people.sender.email, password: PASSWORD });
    await page.goto(`${service.origin}/panel/compose`);
    await writeMail(page, 'حقوق محرمانه', 'فهرست محرمانه');
    await waitForCopy(page, 'فهرست محرمانه');

    // The window went away mid-sentence; the person signs out from another one.
    const next = await shared.context.newPage();
    await page.close();
    await next.goto(`${service.origin}/panel/chat`);
    await next.getByRole('button', { name: people.sender.fullName! }).first().click();
    await next.getByRole('menuitem', { name: 'خروج' }).click();
    await next.waitForURL(/\/auth\/login\/psw$/);
    expect(await storedCopies(next)).toEqual([]);

    await submitPasswordForm(next, { email: people.reader.email, password: PASSWORD });
    await next.waitForURL(/\/panel\/chat$/);
    await next.goto(`${service.origin}/panel/compose`);
    await next.getByRole('heading', { name: compose.composeTitle }).waitFor();
    expect(await subjectField(next).inputValue()).toBe('');
    expect(await editor(next).textContent()).not.toContain('محرمانه');
    const everything = await next.evaluate(() => Object.values(localStorage).join('\n'));
    expect(everything).not.toContain('فهرست محرمانه');
    await next.close();
  });
});

describe('replies', () => {
  test('a reply from the reading pane goes back to the sender under the parent’s subject', async () => {
    const page = await shared.context.newPage();
    await page.goto(`${service.origin}/panel/messages`);
    await page.getByTestId('mail-card').filter({ hasText: 'گزارش هفتگی' }).click();
    await page.getByRole('button', { name: compose.replyOpen }).click();
    const box = page.getByRole('region', { name: compose.replyTitle });
    await box.getByTestId('recipients-to').getByText(people.sender.fullName!).waitFor();
    await box.getByRole('button', { name: compose.send, exact: true }).click();
    await page.getByText(compose.bodyRequired).waitFor();
    await box.getByRole('textbox', { name: /ناحیه ویرایش متن/ }).click();
    await page.keyboard.type('گزارش رسید');
    await box.getByRole('button', { name: compose.send, exact: true }).click();
    await page.getByText(compose.replySent).waitFor();
    await page.getByRole('button', { name: compose.replyOpen }).waitFor();

    const inbox = mailPageSchema.parse(await api(people.sender, '/v1/mail/messages?mailbox=inbox&limit=20'));
    expect(inbox.items.find((item) => item.subject === 'Re: گزارش هفتگی')?.snippet).toContain('گزارش رسید');
    await page.close();
  });
});

describe('templates and signatures', () => {
  test('a template an administrator makes is inserted into a colleague’s mail', async () => {
    const admin = await openPage(browser.context, '/account/templates');
    await admin.getByText(templates.emptyTitle).waitFor();
    await admin.getByRole('button', { name: templates.newTemplate }).first().click();
    const dialog = admin.getByRole('dialog', { name: templates.newTemplate });
    await dialog.getByLabel(templates.title).fill('دعوت جلسه');
    await dialog.getByLabel(templates.category).fill('   ');
    await dialog.getByRole('textbox', { name: /ناحیه ویرایش متن/ }).click();
    await admin.keyboard.type('لطفاً ساعت ده حاضر باشید');
    await dialog.getByRole('button', { name: templates.save }).click();
    await admin.getByText(templates.created).waitFor();
    await admin.getByTestId('template-card').filter({ hasText: 'دعوت جلسه' }).waitFor();
    await admin.close();

    const colleague = await shared.context.newPage();
    await colleague.goto(`${service.origin}/panel/compose`);
    await editor(colleague).click();
    await colleague.getByRole('button', { name: 'قالب', exact: true }).click();
    await colleague.getByRole('button', { name: 'انتخاب قالب' }).click();
    await expect.poll(() => editor(colleague).textContent()).toContain('لطفاً ساعت ده حاضر باشید');
    // A colleague may use the templates but not change them.
    const refused = await fetch(`${service.origin}/v1/templates`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${service.sessions.open(people.reader.id).accessToken}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ title: 'x', category: null, description: null, content: '<p>x</p>' }),
    });
    expect(refused.status).toBe(403);
    await colleague.close();
  });

  test('a template’s picture still shows after its first address expired, and reaches the reader of a mail made from it', async () => {
    const admin = await openPage(browser.context, '/account/templates');
    await admin.getByRole('button', { name: templates.newTemplate }).first().click();
    const dialog = admin.getByRole('dialog', { name: templates.newTemplate });
    await dialog.getByLabel(templates.title).fill('نقشه دفتر');
    await dialog.getByRole('textbox', { name: /ناحیه ویرایش متن/ }).click();
    await admin.keyboard.type('نقشه طبقه دوم');
    await dialog.getByRole('button', { name: editorText.imageLabel }).click();
    await dialog.getByTestId('image-upload-input').setInputFiles(PICTURE);
    await expect.poll(() => dialog.locator('.simple-editor img').evaluate(pictureLoaded), { timeout: 20_000 }).toBe(true);
    await dialog.getByRole('button', { name: templates.save }).click();
    await admin.getByText(templates.created).waitFor();

    const restore = moveServiceClock(PAST_ADDRESS_LIFETIME_MS);
    try {
      await admin.reload();
      const card = admin.getByTestId('template-card').filter({ hasText: 'نقشه دفتر' });
      await expect.poll(() => card.locator('img').evaluate(pictureLoaded), { timeout: 20_000 }).toBe(true);

      // A colleague writes from the template later; the reader of that mail sees the picture.
      const colleague = await shared.context.newPage();
      await colleague.goto(`${service.origin}/panel/compose`);
      await colleague.getByLabel(compose.subject, { exact: true }).fill('نقشه دفتر');
      await addressTo(colleague, people.sender.fullName!);
      await editor(colleague).click();
      await colleague.getByRole('button', { name: 'قالب', exact: true }).click();
      await colleague.locator('[data-slot="card"]', { hasText: 'نقشه دفتر' }).getByRole('button', { name: 'انتخاب قالب' }).click();
      await expect.poll(() => editor(colleague).locator('img').evaluate(pictureLoaded), { timeout: 20_000 }).toBe(true);
      await colleague.getByRole('button', { name: compose.send, exact: true }).click();
      await colleague.getByText(compose.sent).waitFor();
      await colleague.close();

      await admin.goto(`${service.origin}/panel/messages`);
      await admin.getByTestId('mail-card').filter({ hasText: 'نقشه دفتر' }).click();
      await expect.poll(() => admin.getByTestId('mail-body').locator('img').evaluate(pictureLoaded), { timeout: 20_000 }).toBe(true);
      const inbox = mailPageSchema.parse(await api(people.sender, '/v1/mail/messages?mailbox=inbox&limit=20'));
      const mail = mailDetailSchema.parse(await api(people.sender, `/v1/mail/messages/${inbox.items.find((item) => item.subject === 'نقشه دفتر')!.id}`));
      expect(mail.body).toContain('<img');
      expect(mail.body).not.toContain('/storage/mail-downloads/');
    } finally {
      restore();
    }
    await admin.close();
  });

  test('a new signature comes first with its preview and can become the default', async () => {
    const page = await openPage(browser.context, '/account/signatures');
    await page.getByRole('button', { name: signatures.create }).first().click();
    const dialog = page.getByRole('dialog', { name: signatures.create });
    await dialog.getByRole('button', { name: signatures.createButton }).click();
    await page.getByText(signatures.nameRequired).waitFor();
    await dialog.getByLabel(signatures.name).fill('امضای آزمون');
    await dialog.getByRole('textbox', { name: /ناحیه ویرایش متن/ }).click();
    await page.keyboard.type('با احترام، تیم آزمون');
    await dialog.getByRole('button', { name: signatures.createButton }).click();
    await page.getByText(signatures.created).waitFor();
    const first = page.getByTestId('signature-card').first();
    expect(await first.textContent()).toContain('امضای آزمون');
    expect(await first.textContent()).toContain('با احترام، تیم آزمون');

    await first.getByRole('button', { name: signatures.menu('امضای آزمون') }).click();
    await page.getByRole('menuitem', { name: signatures.makeDefault }).click();
    await page.getByText(signatures.defaultChanged).waitFor();
    const defaults = page.getByTestId('signature-card').filter({ has: page.getByText(signatures.isDefault, { exact: true }) });
    expect(await defaults.count()).toBe(1);
    expect(await defaults.textContent()).toContain('امضای آزمون');
    await page.close();
  });
});
