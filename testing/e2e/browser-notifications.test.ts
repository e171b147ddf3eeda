// Notifications of the application opened in a plain browser, with two tabs of one session against
// the test service: one stream for both tabs, Web Notifications while both are hidden, cards while
// one is visible, and the stream moving to the other tab when the leader's tab is closed.
//
// Headless Chromium reports every page as visible, so each page gets a switch over
// `document.visibilityState` that fires `visibilitychange` as a real tab switch would; the runtime
// reads the document's state and listens to that event as it does in any browser. Web
// Notifications are recorded by a wrapper that still constructs the browser's own object.
import { randomUUID } from 'node:crypto';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import type { NotificationDelivery } from '../../web/app/contracts/notifications/deliveries';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback } from './harness/loopback-guard.ts';
import { WEB_DIST } from './harness/static-site.ts';

let service: TestService;
let browser: TestBrowser;
let certificateFolder: string;
// The page and the service meet over https, as an organisation's would.
let origin: string;
const errors: string[] = [];
vi.setConfig({ testTimeout: 120_000 });

const PAGE_SWITCHES = `(() => {
  let hidden = false;
  Object.defineProperty(Document.prototype, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
  Object.defineProperty(Document.prototype, 'hidden', { configurable: true, get: () => hidden });
  window.__setHidden = (value) => {
    hidden = value;
    document.dispatchEvent(new Event('visibilitychange'));
  };
  const Real = window.Notification;
  window.__webNotifications = [];
  function Recording(title, options) {
    const notification = new Real(title, options);
    window.__webNotifications.push({ title, body: options && options.body, tag: options && options.tag });
    return notification;
  }
  Object.defineProperty(Recording, 'permission', { get: () => Real.permission });
  Recording.requestPermission = (...args) => Real.requestPermission(...args);
  window.Notification = Recording;
})();`;

beforeAll(async () => {
  certificateFolder = await mkdtemp(join(tmpdir(), 'qiro-certificate-'));
  [service, browser] = await Promise.all([
    startTestService({ webRoot: WEB_DIST, httpsPort: 0, certificatePath: join(certificateFolder, 'service.pem') }),
    launchBrowser({ trustAnyCertificate: true }),
  ]);
  origin = service.httpsOrigin!;
  await guardLoopback(browser.context);
  await browser.context.grantPermissions(['notifications'], { origin });
  await browser.context.addInitScript(PAGE_SWITCHES);
});
afterAll(async () => {
  await browser?.close();
  await service?.close();
  await rm(certificateFolder, { recursive: true, force: true });
});

const demo = () => service.users[0]!;

async function openPage(path: string): Promise<Page> {
  const page = await browser.context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${origin}${path}`);
  return page;
}

async function signIn(page: Page): Promise<void> {
  await page.waitForURL(/\/auth\/server-setup$/);
  await page.getByLabel('آدرس میزبان').fill(DEMO_ORGANIZATION.domain);
  await page.getByRole('button', { name: 'بررسی و ورود' }).click();
  await page.getByRole('textbox', { name: 'نام کاربری' }).fill(demo().email);
  await page.getByLabel('رمز عبور', { exact: true }).fill(demo().password);
  await page.getByRole('button', { name: 'ورود', exact: true }).click();
  await page.waitForURL(/\/panel\/chat$/);
}

const setHidden = (page: Page, hidden: boolean) =>
  page.evaluate((value) => (window as unknown as { __setHidden(hidden: boolean): void }).__setHidden(value), hidden);

const webNotifications = (page: Page) =>
  page.evaluate(() => (window as unknown as { __webNotifications: { title: string; body: string; tag: string }[] }).__webNotifications);

function delivery(excerpt: string): NotificationDelivery {
  const conversationId = randomUUID();
  const target = { type: 'chat-conversation' as const, conversationId };
  return {
    eventId: randomUUID(),
    occurredAt: new Date().toISOString(),
    kind: 'chat.message.received',
    target,
    preview: { level: 'sender-and-preview', organizationName: DEMO_ORGANIZATION.title, senderName: 'سارا', excerpt },
    actions: [{ type: 'open-target', target }],
  } as NotificationDelivery;
}

async function until<T>(read: () => T | Promise<T>, done: (value: T) => boolean, limitMs: number): Promise<T> {
  const deadline = Date.now() + limitMs;
  for (;;) {
    const value = await read();
    if (done(value) || Date.now() > deadline) return value;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The stream is ready once it has resumed after its hello; frames pushed before that are replayed
// silently, as a reconnecting client's would be.
async function streamReady(resumesBefore: number): Promise<void> {
  const person = demo().id;
  await until(() => service.notifications.resumes(person).length, (count) => count > resumesBefore, 30_000);
  expect(service.notifications.connectionCount(person)).toBe(1);
}

test('two tabs of one session share one stream and show notifications by visibility', async () => {
  const person = demo().id;
  const first = await openPage('/');
  await signIn(first);
  await streamReady(0);
  const second = await openPage('/panel/chat');
  await second.waitForURL(/\/panel\/chat$/);
  // The second tab follows: over several of its checks it opens no stream of its own.
  await new Promise((resolve) => setTimeout(resolve, 6000));
  expect(service.notifications.connectionCount(person)).toBe(1);
  expect(service.notifications.resumes(person)).toHaveLength(1);

  // Both tabs hidden: the leader shows a Web Notification and draws no card.
  await setHidden(second, true);
  await setHidden(first, true);
  service.notifications.pushEvent(person, delivery('جلسه ساعت ده'));
  const shown = await until(() => webNotifications(first), (list) => list.length > 0, 10_000);
  // Without an organisation record in this browser, the API address names the organisation.
  expect(shown).toEqual([
    { title: `سارا — ${DEMO_ORGANIZATION.title}`, body: 'جلسه ساعت ده', tag: expect.stringContaining(`qiro:${origin}:chat-conversation:`) },
  ]);
  expect(await webNotifications(second)).toEqual([]);
  expect(await first.locator('.notification-card').count()).toBe(0);

  // One tab visible: the next one is a card in the leader's page.
  await setHidden(first, false);
  service.notifications.pushEvent(person, delivery('گزارش آماده است'));
  const card = first.getByRole('article', { name: 'سارا' });
  await card.waitFor();
  expect(await card.getByText('گزارش آماده است').isVisible()).toBe(true);
  expect(await webNotifications(first)).toHaveLength(1);
  expect(await second.locator('.notification-card').count()).toBe(0);

  // The leader's tab closes without a word: the other tab takes the stream over once the
  // leader's lease is stale (15 s) at its next check (every 5 s).
  await setHidden(second, false);
  const resumes = service.notifications.resumes(person).length;
  const closedAt = Date.now();
  await first.close();
  await until(() => service.notifications.resumes(person).length, (count) => count > resumes, 30_000);
  const takeOverMs = Date.now() - closedAt;
  expect(takeOverMs).toBeGreaterThan(10_000);
  // About 20 s for the election, and a little for the new stream to connect and resume.
  expect(takeOverMs).toBeLessThan(25_000);
  expect(service.notifications.connectionCount(person)).toBe(1);
  service.notifications.pushEvent(person, delivery('پیام تازه'));
  await second.getByRole('article', { name: 'سارا' }).getByText('پیام تازه').waitFor();
  expect(errors).toEqual([]);
});
