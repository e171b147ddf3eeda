// A colleague's mention reaches a person who has the application open in two browser tabs, both
// hidden: the service's own notification shows as a Web Notification and lands in the bell list,
// whose count rises in both tabs as it arrives; reading it in one tab clears the other tab's
// notification, and opening the conversation reads it and the invitation, so the other tab's count goes
// too, with no reload and no return to that tab.
import type { Page } from 'playwright-core';
import { expect, test, vi } from 'vitest';
import { signInResponseSchema } from '../../web/app/contracts/auth.ts';
import { chatConversationSchema } from '../../web/app/contracts/chat.ts';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import { notificationBrowserRun } from './harness/notification-browser.ts';
import { closedNotifications, setHidden, untilTabsAgreeHidden, webNotifications } from './harness/page-visibility.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';

const run = notificationBrowserRun();
vi.setConfig({ testTimeout: 150_000 });

const me = () => run.service.users.find((user) => user.email === 'demo@demo.qiro.test')!;
const colleague = () => run.service.users.find((user) => user.email === 'omid@demo.qiro.test')!;

// The colleague's own client, through the service's HTTP API: a group with the person, and a
// message that mentions them as the composer writes a mention.
async function colleagueMentions(text: string): Promise<string> {
  const post = async (path: string, token: string | null, body: unknown) => {
    const response = await fetch(`${run.service.origin}${path}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
      body: JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`${path} answered ${response.status}`);
    return response.json() as Promise<unknown>;
  };
  const { accessToken } = signInResponseSchema.parse(await post('/v1/auth/login', null, { email: colleague().email, password: colleague().password }));
  const group = chatConversationSchema.parse(await post('/v1/chat/conversations', accessToken, { type: 'group', name: 'گروه گزارش', memberIds: [me().id] }));
  const mention = `<span data-type="mention" data-id="${me().id}" data-label="${me().fullName}"><span>@</span><span>${me().fullName}</span></span>`;
  await post(`/v1/chat/conversations/${group.id}/messages`, accessToken, { content: `<p>${mention} ${text}</p>` });
  return group.id;
}

const bellOf = (page: Page) => page.locator('[data-slot="notification-bell"]:visible').first();
// The bell's unread badge as the person reads it, or null when there is none.
const bellCount = async (page: Page) => {
  const badge = bellOf(page).getByRole('status');
  return (await badge.count()) > 0 ? await badge.textContent() : null;
};
const bellCounts = (...pages: Page[]) => Promise.all(pages.map(bellCount));

test("a colleague's mention is a Web Notification and an alert of the bell, and read in one tab it leaves the other", async () => {
  const first = await run.openTab('/');
  await first.waitForURL(/\/auth\/server-setup$/);
  await setUpServerAndSignIn(first, run.origin, me());
  // The stream is ready once it has resumed; a mention before that would be replayed silently.
  await expect.poll(() => run.service.notifications.resumes(me().id).length, { timeout: 30_000 }).toBeGreaterThan(0);
  const second = await run.openTab('/panel/chat');
  await second.waitForURL(/\/panel\/chat$/);
  await setHidden(second, true);
  await setHidden(first, true);
  await untilTabsAgreeHidden([first, second]);
  await bellOf(second).waitFor({ timeout: 30_000 });
  expect(await bellCounts(first, second)).toEqual([null, null]);

  const conversationId = await colleagueMentions('گزارش امروز را ببین');
  await expect
    .poll(async () => [...(await webNotifications(first)), ...(await webNotifications(second))], { timeout: 30_000 })
    .toEqual(expect.arrayContaining([expect.objectContaining({ title: `${colleague().fullName} — ${DEMO_ORGANIZATION.title}`, body: `@${me().fullName} گزارش امروز را ببین` })]));

  // The tab holding the stream showed it; the other tab, brought to the front, lists the mention in
  // its bell and reads it there, and the first tab's notification goes.
  // The group's invitation and the mention, counted in both tabs while neither is looked at.
  await expect.poll(() => bellCounts(first, second), { timeout: 30_000 }).toEqual(['۲', '۲']);
  const [holding, reading] = (await webNotifications(first)).length > 0 ? [first, second] : [second, first];
  await setHidden(reading, false);
  await bellOf(reading).click();
  const alert = reading.locator('[data-alert-id]', { hasText: 'گزارش امروز را ببین' });
  await alert.waitFor();
  expect(await alert.getAttribute('data-unread')).toBe('true');
  await alert.click();
  await reading.waitForURL(`**/panel/chat/${conversationId}**`);
  await expect.poll(() => closedNotifications(holding), { timeout: 30_000 }).toEqual(expect.arrayContaining([expect.objectContaining({ body: `@${me().fullName} گزارش امروز را ببین` })]));
  // The open conversation is read as well, which reads what it raised: the invitation too.
  await expect.poll(() => bellCounts(reading, holding), { timeout: 30_000 }).toEqual([null, null]);
  const alerts = run.service.notificationSettings.person(me().id).alerts;
  expect(alerts.map((item) => [item.kind, item.readAt !== null])).toEqual([
    ['chat.message.mentioned', true],
    ['chat.group.invited', true],
  ]);
  expect(run.errors).toEqual([]);
});

test("a card whose request fails says so in the console, without the request's credentials", async () => {
  // A tab of its own: the earlier tabs go, and this one leads once their leases are stale.
  for (const page of run.browser.context.pages()) await page.close();
  await expect.poll(() => run.service.notifications.connectionCount(me().id), { timeout: 30_000 }).toBe(0);
  const resumes = run.service.notifications.resumes(me().id).length;
  const tab = await run.openTab('/panel/chat');
  await expect.poll(() => run.service.notifications.resumes(me().id).length, { timeout: 60_000 }).toBeGreaterThan(resumes);

  const conversationId = await colleagueMentions('فهرست فردا');
  const card = tab.locator('.notification-card', { hasText: 'فهرست فردا' });
  await card.waitFor({ timeout: 30_000 });
  const alert = run.service.notificationSettings.person(me().id).alerts.find((item) => item.kind === 'chat.message.mentioned' && 'conversationId' in item.target && item.target.conversationId === conversationId)!;
  const alertPath = `/v1/notifications/me/alerts/${alert.id}`;
  run.service.faults.failNext({ path: alertPath, method: 'PATCH', code: 'INTERNAL_ERROR' });
  await card.getByRole('button').filter({ hasText: 'فهرست فردا' }).click();
  await tab.waitForURL(`**/panel/chat/${conversationId}**`);

  const failure = async () => (await run.browser.console.entries()).find((entry) => entry.values[0] === 'Browser notification action failed');
  await expect.poll(failure, { timeout: 30_000 }).toBeDefined();
  expect((await failure())!.values[1]).toEqual({ name: 'HttpRequestError', status: 500, code: 'INTERNAL_ERROR', method: 'PATCH', address: `${run.origin}${alertPath}` });
  expect(run.errors).toEqual([]);
});
