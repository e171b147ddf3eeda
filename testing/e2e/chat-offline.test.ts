// Chat writes made offline in two tabs, delivered when one tab returns, and messages missed while
// the socket was down, in a real browser against the test service through the app's own modules.
import type { CDPSession, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback, type LoopbackGuard } from './harness/loopback-guard.ts';
import { buildProbe } from './harness/probe-build.ts';

let service: TestService;
let browser: TestBrowser;
let guard: LoopbackGuard;

beforeAll(async () => {
  const [probeDir, launched] = await Promise.all([buildProbe('chat-probe', '/'), launchBrowser()]);
  browser = launched;
  service = await startTestService({ webRoot: probeDir });
  guard = await guardLoopback(browser.context);
});
afterAll(async () => {
  await browser?.close();
  await service?.close();
});

const person = (email: string) => service.users.find((user) => user.email === email)!;

async function openTab(): Promise<Page> {
  const page = await browser.context.newPage();
  await page.goto(`${service.origin}/chat`);
  await page.waitForFunction(() => window.chatProbe !== undefined && document.querySelector('#who')?.textContent !== 'loading');
  return page;
}

// One tab alone loses its network, as a tab whose connection dropped would. The emulation belongs
// to the session that set it, so each tab keeps one.
const sessions = new Map<Page, CDPSession>();

async function setTabOffline(page: Page, offline: boolean) {
  let cdp = sessions.get(page);
  if (!cdp) {
    cdp = await browser.context.newCDPSession(page);
    sessions.set(page, cdp);
  }
  await cdp.send('Network.emulateNetworkConditions', { offline, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await page.waitForFunction((wanted) => navigator.onLine === !wanted, offline);
}

const connState = (page: Page) => page.evaluate(() => window.chatProbe!.connState());
const messagesIn = (page: Page, conversationId: string) => page.evaluate((id) => window.chatProbe!.messages(id), conversationId);
const apiCalls = (method: string, path: RegExp) => service.requests.filter((request) => request.method === method && path.test(request.path));

describe('chat offline in two tabs', () => {
  test('queued sends and edits arrive once each, in order, with the last edit; missed messages come back after a reconnect', async () => {
    const me = person('demo@demo.qiro.test');
    const peer = person('new@demo.qiro.test');
    const group = service.chat.store.createGroup(me.id, { type: 'group', name: 'گروه آزمایش', memberIds: [peer.id] });
    const first = service.chat.store.send(group.id, me.id, { content: '<p>نخست</p>' });

    const tabA = await openTab();
    await tabA.evaluate(([user, secret]) => window.chatProbe!.login(user!, secret!), [me.email, me.password]);
    const tabB = await openTab();
    for (const tab of [tabA, tabB]) {
      await tab.waitForFunction((id) => document.querySelector('#who')?.textContent === id, me.id);
      await tab.evaluate((id) => window.chatProbe!.open(id), group.id);
      await tab.waitForFunction(() => window.chatProbe!.connState() === 'online');
      await tab.waitForFunction((id) => window.chatProbe!.messages(id).length === 1, group.id);
    }

    const send = (tab: Page, text: string) => tab.evaluate(([id, content]) => window.chatProbe!.send(id!, content!), [group.id, text]);
    const edit = (tab: Page, text: string) => tab.evaluate(([id, messageId, content]) => window.chatProbe!.edit(id!, messageId!, content!), [group.id, first.id, text]);
    // Tab A has written before, so it has lived longer than tab B's first write.
    const earlier = [await send(tabA, '<p>پیش ۱</p>'), await send(tabA, '<p>پیش ۲</p>')];
    await expect.poll(() => service.chat.store.messageLog(group.id).length).toBe(3);
    await expect.poll(() => tabA.evaluate(() => window.chatProbe!.queued())).toBe(0);

    await setTabOffline(tabA, true);
    await setTabOffline(tabB, true);
    expect(await connState(tabA)).toBe('offline');
    service.requests.length = 0;

    // The user works in both tabs in turn; the last edit is made in the tab that stays offline.
    const sentB1 = await send(tabB, '<p>ب ۱</p>');
    const sentA1 = await send(tabA, '<p>الف ۱</p>');
    await edit(tabA, '<p>ویرایش در الف</p>');
    await edit(tabB, '<p>ویرایش در ب</p>');
    const sentA2 = await send(tabA, '<p>الف ۲</p>');
    expect((await messagesIn(tabA, group.id)).find((message) => message.id === sentA1)?.status).toBe('pending');
    expect(await tabB.evaluate(() => window.chatProbe!.queued())).toBe(5);
    expect(apiCalls('POST', /messages$/)).toEqual([]);

    await setTabOffline(tabA, false);
    await expect.poll(() => service.chat.store.messageLog(group.id).length, { timeout: 15_000 }).toBe(6);
    await expect.poll(() => tabA.evaluate(() => window.chatProbe!.queued()), { timeout: 15_000 }).toBe(0);
    const log = service.chat.store.messageLog(group.id);
    expect(log.map((message) => message.id)).toEqual([first.id, ...earlier, sentB1, sentA1, sentA2]);
    expect(log[0]!.content).toBe('<p>ویرایش در ب</p>');
    // The two edits were folded into one request before delivery.
    expect(apiCalls('PATCH', new RegExp(`/v1/chat/messages/${first.id}$`))).toHaveLength(1);
    expect(apiCalls('POST', /messages$/)).toHaveLength(3);
    await expect.poll(async () => (await messagesIn(tabA, group.id)).filter((message) => message.status !== null)).toEqual([]);

    // The socket goes down; what others write meanwhile arrives by the catch-up, each once, even
    // when the service later replays the frames the socket missed.
    service.chat.socket.holdConnections(true);
    service.chat.socket.dropConnections(me.id);
    await tabA.waitForFunction(() => window.chatProbe!.connState() === 'reconnecting');
    const missed = [1, 2, 3].map((index) => service.chat.store.send(group.id, peer.id, { content: `<p>غایب ${index}</p>` }).id);
    service.chat.socket.holdConnections(false);
    await tabA.waitForFunction(() => window.chatProbe!.connState() === 'online', undefined, { timeout: 20_000 });
    await expect.poll(async () => (await messagesIn(tabA, group.id)).map((message) => message.id), { timeout: 10_000 }).toEqual(
      service.chat.store.messageLog(group.id).map((message) => message.id),
    );
    expect(service.chat.socket.replayMissed(me.id)).toBeGreaterThanOrEqual(missed.length);
    await new Promise((resolve) => setTimeout(resolve, 300));
    const shown = (await messagesIn(tabA, group.id)).map((message) => message.id);
    expect(shown).toEqual([first.id, ...earlier, sentB1, sentA1, sentA2, ...missed]);
    expect(guard.refused).toEqual([]);
  }, 90_000);
});
