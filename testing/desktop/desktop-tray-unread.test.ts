// The tray shows the unread total as a panel reads it over D-Bus: a person signed in in the real
// desktop client steps away (the screen locks), a colleague in Chromium writes to them in the
// real chat page, and when the person comes back (the screen unlocks) the indicator's title
// carries the count and its picture the badge; once the person has read the conversation in the
// client, the next return to the desktop shows the title and the picture as they were before.
// The service window counts unread when it wakes (an unlock, a resume, the network back), not
// per message.
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { launchBrowser, type TestBrowser } from '../e2e/harness/browser.ts';
import { guardLoopback } from '../e2e/harness/loopback-guard.ts';
import { WEB_DIST } from '../e2e/harness/static-site.ts';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import { chatUnreadSummarySchema } from '../../web/app/contracts/notifications/summaries.ts';
import { accessTokenOf, colleagueIn, colleagueWrites, directConversationOfColleague } from './webdriver/colleague.ts';
import { desktopClientRun } from './webdriver/desktop-run.ts';
import { startScreenLocker, type ScreenLocker } from './webdriver/notification-desktop.ts';
import { personOf, signInOnWizard, waitForPanelOf } from './webdriver/organization-flow.ts';

vi.setConfig({ testTimeout: 240_000, hookTimeout: 180_000 });

let locker: ScreenLocker;
const desktop = desktopClientRun({
  tray: true,
  service: { webRoot: WEB_DIST },
  prepare: async (home) => void (locker = await startScreenLocker(home.environment)),
});

let browser: TestBrowser;
beforeAll(async () => {
  browser = await launchBrowser({ trustAnyCertificate: true });
  await guardLoopback(browser.context);
});
afterAll(async () => {
  await browser?.close();
  locker?.stop();
});

// Away and back: the shell has seen the screen locked, then unlocked.
async function stepAwayAndBack(): Promise<void> {
  await locker.set('locked');
  await locker.answered('locked');
  await locker.set('unlocked');
  await locker.answered('unlocked');
}

const UNREAD_TITLE = /^QiroDesk · (\d+) unread$/;
// What the service counts unread for the person, read as another of the person's devices would.
async function unreadOfPerson(accessToken: string): Promise<number> {
  const answer = await fetch(`${desktop.service.origin}/v1/chat/conversations/unread-summary`, { headers: { Authorization: `Bearer ${accessToken}` } });
  return chatUnreadSummarySchema.parse(await answer.json()).unreadMessages;
}
const unreadInTitle = (title: string) => Number(UNREAD_TITLE.exec(title)?.[1] ?? (title === 'QiroDesk' ? 0 : NaN));

test("a colleague's messages put the unread total on the tray icon, and reading them takes it off", async () => {
  const { page, tray } = desktop;
  const panel = tray!;
  const me = personOf(desktop.service, DEMO_ORGANIZATION);
  await page.waitForPath('/auth/server-setup');
  await signInOnWizard(page, desktop.service, DEMO_ORGANIZATION);
  await waitForPanelOf(page, desktop.service, DEMO_ORGANIZATION);
  // Signed in, the tray offers to sign out of every account and counts what the service counts
  // unread already (the demo organisation has its own history): the starting point.
  const signedIn = () => panel.labels().then((labels) => labels.some((label) => label.startsWith('خروج از همه حساب')));
  await expect.poll(signedIn, { timeout: 30_000 }).toBe(true);
  const conversationId = await directConversationOfColleague(desktop.service, me.id);
  const myOtherDevice = await accessTokenOf(desktop.service, me);
  const unreadBefore = await unreadOfPerson(myOtherDevice);
  await expect.poll(async () => unreadInTitle(await panel.property('Title')), { timeout: 60_000 }).toBe(unreadBefore);
  const before = { title: await panel.property('Title'), picture: await panel.picture() };
  expect(before.picture.width).toBeGreaterThan(0);

  await locker.set('locked');
  await locker.answered('locked');
  await colleagueWrites(browser, desktop.service, conversationId, ['جلسه ساعت ده است', 'لطفاً گزارش را بیاورید']);
  await expect.poll(() => unreadOfPerson(myOtherDevice), { timeout: 30_000 }).toBe(unreadBefore + 2);
  await locker.set('unlocked');
  await expect.poll(async () => unreadInTitle(await panel.property('Title')), { timeout: 60_000 }).toBe(unreadBefore + 2);
  await expect.poll(async () => (await panel.picture()).digest, { timeout: 30_000 }).not.toBe(before.picture.digest);
  const badged = await panel.picture();
  expect(badged.name).not.toBe(before.picture.name);
  expect([badged.width, badged.height]).toEqual([before.picture.width, before.picture.height]);
  expect(badged.badgePixels).toBeGreaterThan(unreadBefore === 0 ? before.picture.badgePixels : 0);

  // The person opens the conversation in the client's chat list and reads it.
  await page.press(colleagueIn(desktop.service).fullName!, 'button[data-conversation-id]');
  await page.waitForPath(`/panel/chat/${conversationId}`);
  await page.waitForText('لطفاً گزارش را بیاورید');
  await expect.poll(() => unreadOfPerson(myOtherDevice), { timeout: 30_000 }).toBe(unreadBefore);
  await stepAwayAndBack();
  await expect.poll(() => panel.property('Title'), { timeout: 60_000 }).toBe(before.title);
  await expect.poll(async () => (await panel.picture()).digest, { timeout: 30_000 }).toBe(before.picture.digest);
});
