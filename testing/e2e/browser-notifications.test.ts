// Notifications of the application opened in a plain browser, with two tabs of one session against
// the test service: one stream for both tabs, Web Notifications while both are hidden, cards while
// one is visible, the stream moving to the other tab when the leader's tab is closed, and a card
// followed while the service refuses to mark it read opening its mail and leaving the screen.
import { randomUUID } from 'node:crypto';
import type { Page } from 'playwright-core';
import { expect, test, vi } from 'vitest';
import type { NotificationDelivery } from '../../web/app/contracts/notifications/deliveries';
import { bearerCall } from '../service/bearer-call.ts';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import { notificationBrowserRun } from './harness/notification-browser.ts';
import { ELECTION_CHECK_INTERVAL_MS } from '../../web/notifications/browser/notification-leader-election';
import { setHidden, storedTabLeases, untilTabsAgreeHidden, webNotifications } from './harness/page-visibility.ts';

const run = notificationBrowserRun();
vi.setConfig({ testTimeout: 120_000 });

const demo = () => run.service.users[0]!;
const colleague = () => run.service.users.find((user) => user.email.startsWith('leila@'))!;
// The tab that leads once the first test is over, visible and with its stream resumed.
let leader: Page | null = null;
const openPage = (path: string) => run.openTab(path);

async function signIn(page: Page): Promise<void> {
  await page.waitForURL(/\/auth\/server-setup$/);
  await page.getByLabel('آدرس میزبان').fill(DEMO_ORGANIZATION.domain);
  await page.getByRole('button', { name: 'بررسی و ورود' }).click();
  await page.getByRole('textbox', { name: 'نام کاربری' }).fill(demo().email);
  await page.getByLabel('رمز عبور', { exact: true }).fill(demo().password);
  await page.getByRole('button', { name: 'ورود', exact: true }).click();
  await page.waitForURL(/\/panel\/chat$/);
}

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
  await until(() => run.service.notifications.resumes(person).length, (count) => count > resumesBefore, 30_000);
  expect(run.service.notifications.connectionCount(person)).toBe(1);
}

test('two tabs of one session share one stream and show notifications by visibility', async () => {
  const person = demo().id;
  const first = await openPage('/');
  await signIn(first);
  await streamReady(0);
  const secondOpenedAt = Date.now();
  const second = await openPage('/panel/chat');
  await second.waitForURL(/\/panel\/chat$/);
  // The second tab follows: over its first check and its next periodic one it opens no stream of
  // its own.
  const renewedSinceOpening = async () =>
    (await storedTabLeases(second)).map((lease) => lease.renewedAt > secondOpenedAt + ELECTION_CHECK_INTERVAL_MS);
  await expect.poll(renewedSinceOpening, { timeout: 30_000 }).toEqual([true, true]);
  expect(run.service.notifications.connectionCount(person)).toBe(1);
  expect(run.service.notifications.resumes(person)).toHaveLength(1);

  // Both tabs hidden: the leader shows a Web Notification and draws no card.
  await setHidden(second, true);
  await setHidden(first, true);
  await untilTabsAgreeHidden([first, second]);
  run.service.notifications.pushEvent(person, delivery('جلسه ساعت ده'));
  const shown = await until(() => webNotifications(first), (list) => list.length > 0, 30_000);
  // The organisation chosen at sign-in names it, as it names the bell's alerts.
  expect(shown).toEqual([
    { title: `سارا — ${DEMO_ORGANIZATION.title}`, body: 'جلسه ساعت ده', tag: expect.stringContaining(`qiro:${DEMO_ORGANIZATION.domain}:chat-conversation:`) },
  ]);
  expect(await webNotifications(second)).toEqual([]);
  expect(await first.locator('.notification-card').count()).toBe(0);

  // One tab visible: the next one is a card in the leader's page.
  await setHidden(first, false);
  run.service.notifications.pushEvent(person, delivery('گزارش آماده است'));
  const card = first.getByRole('article', { name: 'سارا' });
  await card.waitFor();
  expect(await card.getByText('گزارش آماده است').isVisible()).toBe(true);
  expect(await webNotifications(first)).toHaveLength(1);
  expect(await second.locator('.notification-card').count()).toBe(0);

  // The leader's tab closes without a word: the other tab takes the stream over once the
  // leader's lease is stale (15 s) at its next check (every 5 s).
  await setHidden(second, false);
  const resumes = run.service.notifications.resumes(person).length;
  const closedAt = Date.now();
  await first.close();
  await until(() => run.service.notifications.resumes(person).length, (count) => count > resumes, 30_000);
  const takeOverMs = Date.now() - closedAt;
  expect(takeOverMs).toBeGreaterThan(10_000);
  // About 20 s for the election, and a little for the new stream to connect and resume.
  expect(takeOverMs).toBeLessThan(25_000);
  expect(run.service.notifications.connectionCount(person)).toBe(1);
  run.service.notifications.pushEvent(person, delivery('پیام تازه'));
  await second.getByRole('article', { name: 'سارا' }).getByText('پیام تازه').waitFor();
  expect(run.errors).toEqual([]);
  leader = second;
});

test('a card followed while marking it read fails opens its mail and leaves the screen', async () => {
  const page = leader!;
  const subject = 'گزارش فصل';
  const sent = await bearerCall(run.service.origin, 'POST', '/v1/mail/messages', run.service.sessions.open(colleague().id).accessToken, {
    subject, body: '<p>متن گزارش</p>', to: [demo().id], cc: [], bcc: [], attachmentIds: [],
  });
  expect(sent.status).toBeLessThan(300);
  const card = page.locator('.notification-card', { hasText: subject });
  await card.waitFor({ timeout: 30_000 });
  const alert = run.service.notificationSettings.person(demo().id).alerts.find((item) => item.presentation.title === subject)!;
  const markRead = `/v1/notifications/me/alerts/${alert.id}`;
  run.service.faults.failNext({ method: 'PATCH', path: markRead, code: 'SERVICE_UNAVAILABLE' });

  await card.getByRole('button', { name: new RegExp(subject) }).click();
  await page.waitForURL(/\/panel\/messages\?messageId=/);
  const markTried = () => run.service.requests.some((request) => request.method === 'PATCH' && request.path === markRead);
  expect(await until(markTried, Boolean, 30_000)).toBe(true);
  await card.waitFor({ state: 'detached', timeout: 15_000 });
  expect(run.service.notificationSettings.person(demo().id).alerts.find((item) => item.id === alert.id)?.readAt).toBeNull();
  expect(run.errors).toEqual([]);
});
