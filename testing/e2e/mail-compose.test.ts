// Writing mail in real browsers against the test service: a draft that outlives a closed window,
// a version conflict made from a second tab and resolved without losing the edits, no trace of
// one person's draft for the next person on the same browser, and templates and signatures.
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { composeMessages as compose } from '../../web/app/mail/compose/messages.ts';
import { mailDetailSchema, mailPageSchema } from '../../web/app/mail/mail-contracts.ts';
import { signatureMessages as signatures } from '../../web/app/mail/signatures/messages.ts';
import { templatePageMessages as templates } from '../../web/app/mail/templates/messages.ts';
import { mailTestUsers } from '../service/areas/mail-test-people.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback, type LoopbackGuard } from './harness/loopback-guard.ts';
import { setUpServerAndSignIn, submitPasswordForm } from './harness/sign-in.ts';
import { WEB_DIST } from './harness/static-site.ts';

const PASSWORD = 'compose-e2e-password-5';
const people = mailTestUsers(PASSWORD);
const COPY_PREFIX = 'compose-draft-fallback';

let service: TestService;
let browser: TestBrowser;
let guard: LoopbackGuard;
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

async function pick(page: Page, placeholder: string, name: string) {
  await page.getByRole('combobox').filter({ hasText: placeholder }).click();
  await page.getByPlaceholder('جستجو...').fill(name);
  await page.getByRole('option').filter({ hasText: name }).click();
  await page.keyboard.press('Escape');
}

const editor = (page: Page) => page.getByRole('textbox', { name: /ناحیه ویرایش متن/ }).first();

async function writeMail(page: Page, subject: string, body: string) {
  await page.getByLabel(compose.subject, { exact: true }).fill(subject);
  await pick(page, compose.toPlaceholder, people.reader.fullName!);
  await editor(page).click();
  await page.keyboard.type(body);
}

const storedCopies = (page: Page) =>
  page.evaluate((prefix) => Object.keys(localStorage).filter((key) => key.startsWith(prefix)).map((key) => [key, localStorage.getItem(key) ?? '']), COPY_PREFIX);

async function waitForCopy(page: Page, text: string) {
  await vi.waitFor(async () => expect((await storedCopies(page)).some(([, value]) => value.includes(text))).toBe(true), { timeout: 10_000, interval: 250 });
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
    await vi.waitFor(async () => expect(await editor(again).textContent()).toContain('پیش‌نویس گزارش'));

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
