// Writes made offline through the real composer and message menus, by one person in one browser
// while the other person watches in another: they wait on screen, survive the tab being closed,
// and reach the other person once each and in order when the writer opens the app again. A send
// the service refuses stays on screen as failed, reload or not; unreadable stored writes are
// dropped; and a send that went unanswered through a long outage is delivered first, in order, as
// soon as the service is back. And a page opened with no network at all (the desktop's pages come
// from its own table) shows the conversations saved from the last visit. Under faults: a message
// sent as the page goes away is kept, a silent send holds only its conversation, an edit outlives
// its send's lost answer, 401 and 408 are tried again, each refused write keeps its mark's retry
// and discard through a reload, and the network's return sends at once.
import { randomUUID } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { messageListMessages as text } from '../../web/app/chat/messages.ts';
import type { TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { COLLEAGUE_EMAIL, conversationView, messageBubble, shownStatuses, shownTexts, startTwoPeople, type TwoPeople } from './harness/chat-two-people.ts';
import { holdRequests, type HeldRequests } from './harness/held-requests.ts';
import { editMessageTo } from './harness/message-edit.ts';
import { guardLoopback } from './harness/loopback-guard.ts';
import { offlineRows, putOfflineRows } from './harness/offline-store.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { WEB_DIST } from './harness/static-site.ts';

let service: TestService;
let people: TwoPeople;
let writer: TestBrowser;
let readerPage: Page;
const errors: string[] = [];
vi.setConfig({ testTimeout: 180_000, hookTimeout: 120_000 });
const SLOW = { timeout: 30_000 };

const me = () => service.users[0]!;
const peer = () => service.users.find((user) => user.email === COLLEAGUE_EMAIL)!;
const groupWithPeer = (name: string) => service.chat.store.createGroup(me().id, { type: 'group', name, memberIds: [peer().id] });

async function newPage(context: BrowserContext): Promise<Page> {
  const page = await context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  return page;
}

beforeAll(async () => {
  people = await startTwoPeople(newPage);
  ({ service, writer, readerPage } = people);
});
afterAll(() => people?.close());

const view = conversationView;
const bubble = messageBubble;
const statuses = shownStatuses;

async function openConversation(page: Page, conversationId: string): Promise<void> {
  await page.goto(`${service.origin}/panel/chat/${conversationId}`);
  await view(page).waitFor(SLOW);
}

async function goOffline(page: Page, offline: boolean): Promise<void> {
  await page.context().setOffline(offline);
  await page.waitForFunction((wanted) => navigator.onLine === !wanted, offline);
}

// What the page has put into its outbox, the read marks it moves by itself left out: the
// person's writes that outlive the page.
const queuedWrites = async (page: Page) =>
  (await offlineRows<{ type: string }>(page, 'outbox')).map((op) => op.type).filter((type) => type !== 'chat.read').sort();

async function type(page: Page, words: string): Promise<void> {
  const editor = view(page).locator('[data-slot="composer-editor"]');
  await editor.click();
  await page.keyboard.type(words);
  await page.keyboard.press('Enter');
}

const log = (conversationId: string) => service.chat.store.messageLog(conversationId);
const plain = (html: string) => html.replace(/<[^>]+>/g, '');
const delivered = (conversationId: string) => log(conversationId).map((message) => plain(message.content));
const sendPath = (conversationId: string) => `/v1/chat/conversations/${conversationId}/messages`;
const sendAttempts = (conversationId: string) =>
  service.requests.filter((request) => request.method === 'POST' && request.path === sendPath(conversationId)).length;

// In a new group the reader watches, the writer types the lines with no network and closes the
// tab: they wait in the outbox.
async function groupWithQueuedLines(name: string, words: string[]) {
  const group = groupWithPeer(name);
  await openConversation(readerPage, group.id);
  const page = await newPage(writer.context);
  await openConversation(page, group.id);
  await goOffline(page, true);
  for (const line of words) await type(page, line);
  await expect.poll(() => queuedWrites(page), SLOW).toEqual(words.map(() => 'chat.send'));
  await page.close();
  await writer.context.setOffline(false);
  return group;
}

const sentContent = (held: HeldRequests['held'][number]) => plain((held.request.postDataJSON() as { content: string }).content);

// A page left holding requests would deliver this test's writes during the next one.
async function closeHeld(page: Page, ...holds: HeldRequests[]): Promise<void> {
  for (const hold of holds) hold.open();
  await page.close();
}

async function passSend(sends: HeldRequests, line: string): Promise<void> {
  await expect.poll(() => sends.held.some((held) => sentContent(held) === line), SLOW).toBe(true);
  sends.held.find((held) => sentContent(held) === line)!.pass();
}

describe('chat writes made offline through the pages', () => {
  test('three messages typed offline wait on screen, outlive the closed tab and reach the other person once each, in order', async ({ onTestFinished }) => {
    onTestFinished(() => writer.context.setOffline(false));
    const group = groupWithPeer('قطار');
    const page = await newPage(writer.context);
    await openConversation(page, group.id);
    await openConversation(readerPage, group.id);
    await goOffline(page, true);

    const words = ['پیام یکم در تونل', 'پیام دوم در تونل', 'پیام سوم در تونل'];
    for (const line of words) await type(page, line);
    await expect.poll(() => statuses(page)).toEqual(words.map((line) => [line, 'pending']));
    await expect.poll(() => queuedWrites(page), SLOW).toEqual(['chat.send', 'chat.send', 'chat.send']);
    await page.close();
    expect(log(group.id)).toEqual([]);

    await writer.context.setOffline(false);
    const again = await newPage(writer.context);
    await openConversation(again, group.id);
    await expect.poll(() => log(group.id).map((message) => plain(message.content)), SLOW).toEqual(words);
    for (const message of log(group.id)) await bubble(readerPage, message.id).waitFor(SLOW);
    await expect.poll(() => shownTexts(readerPage), SLOW).toEqual(words);
    await expect.poll(() => statuses(again), SLOW).toEqual(words.map((line) => [line, 'sent']));
    await again.close();
  });

  test('messages delivered while the reopened conversation still loads show once each, in the order the service keeps', async ({ onTestFinished }) => {
    const words = ['پیش از بستن یک', 'پیش از بستن دو', 'پیش از بستن سه'];
    const group = await groupWithQueuedLines('بازگشایی', words);

    // The service answers the first load of the conversation before it has the queued messages,
    // and the page gets that answer only after the messages were delivered and announced.
    const page = await newPage(writer.context);
    const firstLoad = await holdRequests(page, 'GET', sendPath(group.id), 'answer');
    const sends = await holdRequests(page, 'POST', sendPath(group.id));
    onTestFinished(() => closeHeld(page, firstLoad, sends));
    await page.goto(`${service.origin}/panel/chat/${group.id}`);
    await expect.poll(() => firstLoad.held.length, SLOW).toBe(1);
    sends.open();
    await expect.poll(() => delivered(group.id), SLOW).toEqual(words);
    await expect.poll(() => queuedWrites(page), SLOW).toEqual([]);
    // Frames come in order: once the new name shows, the announcements of the messages came first.
    service.chat.store.update(group.id, me().id, { name: 'بازگشایی تازه' });
    await view(page).getByText('بازگشایی تازه').waitFor(SLOW);
    firstLoad.open();

    await expect.poll(() => shownTexts(page), SLOW).toEqual(words);
    await expect.poll(() => statuses(page), SLOW).toEqual(words.map((line) => [line, 'sent']));
    await expect.poll(() => shownTexts(readerPage), SLOW).toEqual(words);
  });

  test('what the writer types while the messages queued before a reload still drain shows after them', async ({ onTestFinished }) => {
    const before = ['در صف یک', 'در صف دو', 'در صف سه'];
    const group = await groupWithQueuedLines('صف پیشین', before);

    const page = await newPage(writer.context);
    const sends = await holdRequests(page, 'POST', sendPath(group.id));
    onTestFinished(() => closeHeld(page, sends));
    await openConversation(page, group.id);
    const after = ['پس از بازگشت یک', 'پس از بازگشت دو'];
    for (const line of after) await type(page, line);
    // What was queued before the reload waits on screen too, ahead of the new lines.
    await expect.poll(() => statuses(page), SLOW).toEqual([...before.map((line) => [line, 'pending']), ...after.map((line) => [line, 'sending'])]);

    // The older queue reaches the service first; the new lines still wait.
    for (const line of before) await passSend(sends, line);
    await expect.poll(() => delivered(group.id), SLOW).toEqual(before);
    await expect.poll(() => statuses(page), SLOW).toEqual([...before.map((line) => [line, 'sent']), ...after.map((line) => [line, 'sending'])]);

    sends.open();
    await expect.poll(() => delivered(group.id), SLOW).toEqual([...before, ...after]);
    await expect.poll(() => statuses(page), SLOW).toEqual([...before, ...after].map((line) => [line, 'sent']));
    await expect.poll(() => shownTexts(readerPage), SLOW).toEqual([...before, ...after]);
  });

  test('an edit, a reaction and a deletion made offline reach the other person after the writer comes back', async ({ onTestFinished }) => {
    onTestFinished(() => writer.context.setOffline(false));
    const store = service.chat.store;
    const group = groupWithPeer('ایستگاه');
    const [kept, reacted, removed] = ['متن پیش از ویرایش', 'پیام واکنش', 'پیام حذف'].map((words) => store.send(group.id, me().id, { content: `<p>${words}</p>` }));
    const page = await newPage(writer.context);
    await openConversation(page, group.id);
    await openConversation(readerPage, group.id);
    await bubble(readerPage, removed!.id).waitFor(SLOW);
    await goOffline(page, true);

    await editMessageTo(view(page), kept!.id, 'متن پیش از ویرایش', 'متن پس از ویرایش');
    await bubble(page, reacted!.id).click({ button: 'right' });
    await page.locator('[data-slot="reaction-strip"] [data-emoji="🔥"]').click();
    await bubble(page, removed!.id).click({ button: 'right' });
    await page.getByRole('menuitem', { name: text.delete }).click();
    await bubble(page, removed!.id).waitFor({ state: 'detached' });
    await bubble(page, kept!.id).getByText('متن پس از ویرایش').waitFor();
    await expect.poll(() => queuedWrites(page), SLOW).toEqual(['chat.delete', 'chat.edit', 'chat.react']);
    await page.goto('about:blank');
    expect(log(group.id)).toHaveLength(3);

    await writer.context.setOffline(false);
    await openConversation(page, group.id);
    await expect.poll(() => log(group.id).map((message) => message.id), SLOW).toEqual([kept!.id, reacted!.id]);
    expect(plain(log(group.id)[0]!.content)).toBe('متن پس از ویرایش');
    expect(log(group.id)[1]!.reactions).toEqual([{ userId: me().id, emoji: '🔥' }]);
    await bubble(readerPage, removed!.id).waitFor({ state: 'detached', ...SLOW });
    await bubble(readerPage, kept!.id).getByText('متن پس از ویرایش').waitFor(SLOW);
    await bubble(readerPage, reacted!.id).locator('[data-emoji="🔥"]').waitFor(SLOW);
    await page.close();
  });

  test('a send the service refuses shows failed with retry and discard, also after a reload, and holds nothing back', async ({ onTestFinished }) => {
    const group = groupWithPeer('دروازه');
    const page = await newPage(writer.context);
    onTestFinished(() => page.close());
    await openConversation(page, group.id);
    await openConversation(readerPage, group.id);
    service.faults.failNext({ path: sendPath(group.id), method: 'POST', code: 'FORBIDDEN' });

    await type(page, 'پیام ردشده');
    await expect.poll(() => statuses(page), SLOW).toEqual([['پیام ردشده', 'failed']]);
    await type(page, 'پیام پس از آن');
    await expect.poll(() => delivered(group.id), SLOW).toEqual(['پیام پس از آن']);

    await page.reload();
    await view(page).waitFor(SLOW);
    // Unsent messages stay after what the service holds, where a retry would put them.
    await expect.poll(() => statuses(page), SLOW).toEqual([['پیام پس از آن', 'sent'], ['پیام ردشده', 'failed']]);
    expect(delivered(group.id)).toEqual(['پیام پس از آن']);
    await view(page).getByRole('button', { name: text.sendFailed }).click();
    await page.getByRole('menuitem', { name: text.remove }).waitFor();
    await page.getByRole('menuitem', { name: text.retry }).click();
    await expect.poll(() => delivered(group.id), SLOW).toEqual(['پیام پس از آن', 'پیام ردشده']);
    await expect.poll(() => shownTexts(readerPage), SLOW).toEqual(['پیام پس از آن', 'پیام ردشده']);
    await expect.poll(() => statuses(page), SLOW).toEqual([['پیام پس از آن', 'sent'], ['پیام ردشده', 'sent']]);
  });

  test("unreadable stored writes are dropped and hold back none of the conversation's new messages", async ({ onTestFinished }) => {
    const group = groupWithPeer('بایگانی خراب');
    const page = await newPage(writer.context);
    onTestFinished(() => page.close());
    await openConversation(page, group.id);
    const stored = { type: 'chat.send', scope: group.id, userId: me().id, status: 'pending', attempts: 0, nextAttemptAt: 0 };
    const unreadable = [
      { ...stored, opId: randomUUID(), entityId: randomUUID(), seq: 1 },
      { ...stored, opId: randomUUID(), entityId: randomUUID(), seq: 2, payload: { content: 7 } },
    ];
    await putOfflineRows(page, 'outbox', unreadable);

    await type(page, 'پیام تازه');
    await expect.poll(() => delivered(group.id), SLOW).toEqual(['پیام تازه']);
    await expect.poll(() => queuedWrites(page), SLOW).toEqual([]);
  });

  test('a page opened with no network shows the conversations saved from the last visit', async () => {
    const group = groupWithPeer('گروه ذخیره‌شده');
    const list = (page: Page) => page.locator('[data-slot="conversation-list"]');
    const online = await newPage(writer.context);
    await online.goto(`${service.origin}/panel/chat`);
    await list(online).getByText('گروه ذخیره‌شده').waitFor(SLOW);
    // Saved one second after the list settles.
    const savedList = async () => (await offlineRows<{ key: string; state: string }>(online, 'rqCache')).find((row) => row.key.includes('/v1/chat/conversations"'));
    await expect.poll(async () => (await savedList())?.state.includes(group.id) ?? false, SLOW).toBe(true);
    await online.close();

    const page = await newPage(writer.context);
    await writer.context.setOffline(true);
    // A request the page dropped while its file was read (a navigation, the close) is already
    // handled by then; its answer has nobody to go to.
    await page.route('**/*', (route) =>
      serveFromBuild(route.request().url())
        .then((answer) => (answer ? route.fulfill(answer) : route.abort('internetdisconnected')))
        .catch((error: Error) => {
          if (!/already handled|closed/i.test(error.message)) throw error;
        }),
    );
    try {
      await page.goto(`${service.origin}/panel/chat`);
      expect(await page.evaluate(() => navigator.onLine)).toBe(false);
      await list(page).locator(`[data-conversation-id="${group.id}"]`).getByText('گروه ذخیره‌شده').waitFor(SLOW);
    } finally {
      await page.unrouteAll({ behavior: 'ignoreErrors' });
      await writer.context.setOffline(false);
      await page.close();
    }
  });

  // Last of the writer's: the clock it installs stays with the writer's browser.
  test('a send unanswered through a long outage goes out first, then the later ones, as soon as the service is back', async ({ onTestFinished }) => {
    const group = groupWithPeer('خاموشی');
    const page = await newPage(writer.context);
    onTestFinished(() => page.close());
    await page.clock.install();
    await openConversation(page, group.id);
    await openConversation(readerPage, group.id);
    const queuedSend = async () => (await offlineRows<{ type: string; status: string }>(page, 'outbox')).find((op) => op.type === 'chat.send');
    const oneMinuteLater = async () => {
      const before = sendAttempts(group.id);
      await page.clock.fastForward(60_000);
      await expect.poll(() => sendAttempts(group.id), SLOW).toBeGreaterThan(before);
    };
    // The service drops each send without an answer; the browser still counts as online.
    service.faults.dropNext({ path: sendPath(group.id), method: 'POST', times: 1_000 });

    await type(page, 'پیام یکم');
    await expect.poll(() => sendAttempts(group.id), SLOW).toBeGreaterThan(0);
    for (let minute = 0; minute < 7 && (await queuedSend())?.status !== 'failed'; minute += 1) await oneMinuteLater();
    expect(await queuedSend()).toMatchObject({ status: 'failed' });
    await expect.poll(() => statuses(page), SLOW).toEqual([['پیام یکم', 'failed']]);
    await type(page, 'پیام دوم');
    await type(page, 'پیام سوم');
    await oneMinuteLater();
    expect(delivered(group.id)).toEqual([]);

    // The service answers again; coming back, it cut the socket, which the page opens again.
    service.faults.clear();
    service.chat.socket.dropConnections(me().id);
    const words = ['پیام یکم', 'پیام دوم', 'پیام سوم'];
    await expect.poll(() => delivered(group.id), SLOW).toEqual(words);
    await expect.poll(() => shownTexts(readerPage), SLOW).toEqual(words);
    await expect.poll(() => statuses(page), SLOW).toEqual(words.map((line) => [line, 'sent']));
  });

  test('no page threw', () => {
    expect(errors).toEqual([]);
  });
});

// The roads of delivery under faults, in a browser of their own whose clock each test moves.
describe('chat writes under silent, lost and refused answers', () => {
  let person: TestBrowser;
  beforeAll(async () => {
    person = await launchBrowser();
    await guardLoopback(person.context);
    const first = await newPage(person.context);
    await setUpServerAndSignIn(first, service.origin, me());
    await first.close();
  });
  afterAll(() => person?.close());

  const rowsOf = (page: Page) => offlineRows<{ type: string; status: string; entityId: string }>(page, 'outbox');
  const editPath = (messageId: string) => `/v1/chat/messages/${messageId}`;
  const problem = (status: number, code: string) => JSON.stringify({ type: 'about:blank', title: code, status, code });

  async function pageWithClock(conversationId: string): Promise<Page> {
    const page = await newPage(person.context);
    await page.clock.install();
    await openConversation(page, conversationId);
    return page;
  }

  test('the page keeps every message it was sent just before it went away: delivered, or back in the composer', async () => {
    const group = groupWithPeer('رفتن ناگهانی');
    const page = await newPage(person.context);
    await openConversation(page, group.id);
    const editor = () => view(page).locator('[data-slot="composer-editor"]');
    const lines = Array.from({ length: 8 }, (_, index) => `پیام پیش از رفتن ${index + 1}`);
    for (const line of lines) {
      await editor().click();
      await page.keyboard.type(line);
      // Enter and the reload in one task of the page: nothing of the send has run yet.
      await page.evaluate(() => {
        document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', code: 'Enter', keyCode: 13, bubbles: true, cancelable: true }));
        location.reload();
      });
      await view(page).waitFor(SLOW);
      // Kept either way: stored and then delivered, or still the draft.
      await expect
        .poll(async () => delivered(group.id).includes(line) || (await editor().innerText()).includes(line), SLOW)
        .toBe(true);
      if ((await editor().innerText()).includes(line)) {
        await editor().click();
        await page.keyboard.press('Control+A');
        await page.keyboard.press('Backspace');
      }
    }
    await expect.poll(() => queuedWrites(page), SLOW).toEqual([]);
    const sent = delivered(group.id);
    expect(new Set(sent).size).toBe(sent.length);
    await page.close();
  });

  // Moves the page's clock a second at a time until the state is reached.
  async function secondsUntil(page: Page, reached: () => boolean | Promise<boolean>): Promise<void> {
    await expect
      .poll(async () => {
        if (await reached()) return true;
        await page.clock.fastForward(1_000);
        return reached();
      }, SLOW)
      .toBe(true);
  }

  test('a send that gets no answer holds only its conversation: another conversation and a second tab go on; it lands once after its next try', async ({ onTestFinished }) => {
    const [silentGroup, nextGroup, otherTabGroup] = ['بی‌پاسخ', 'گروه کناری', 'برگه دوم'].map(groupWithPeer);
    await openConversation(readerPage, nextGroup!.id);
    const page = await pageWithClock(silentGroup!.id);
    const tries = await holdRequests(page, 'POST', sendPath(silentGroup!.id));
    onTestFinished(() => closeHeld(page, tries));
    await type(page, 'پیام بی‌پاسخ');
    await expect.poll(() => tries.held.length, SLOW).toBe(1);

    await page.locator(`[data-slot="conversation-list"] [data-conversation-id="${nextGroup!.id}"]`).click();
    await view(page).locator('[data-slot="composer-editor"]').waitFor(SLOW);
    await type(page, 'پیام کناری');
    await expect.poll(() => delivered(nextGroup!.id), SLOW).toEqual(['پیام کناری']);
    await expect.poll(() => shownTexts(readerPage), SLOW).toEqual(['پیام کناری']);
    const second = await newPage(person.context);
    await openConversation(second, otherTabGroup!.id);
    await type(second, 'از برگه دوم');
    await expect.poll(() => delivered(otherTabGroup!.id), SLOW).toEqual(['از برگه دوم']);
    await second.close();
    expect(delivered(silentGroup!.id)).toEqual([]);

    // Past the bound, the next try goes while the first is still on its way.
    await secondsUntil(page, () => tries.held.length === 2);
    tries.held[1]!.pass();
    await expect.poll(() => delivered(silentGroup!.id), SLOW).toEqual(['پیام بی‌پاسخ']);
    tries.held[0]!.pass();
    await page.locator(`[data-slot="conversation-list"] [data-conversation-id="${silentGroup!.id}"]`).click();
    await expect.poll(() => statuses(page), SLOW).toEqual([['پیام بی‌پاسخ', 'sent']]);
    expect(delivered(silentGroup!.id)).toEqual(['پیام بی‌پاسخ']);
  });

  test('an edit made while the send waits for an answer that never comes reaches the service and the reader through the answer "exists"', async ({ onTestFinished }) => {
    const group = groupWithPeer('پاسخ گم‌شده');
    await openConversation(readerPage, group.id);
    const page = await pageWithClock(group.id);
    // The service takes the send; its answer never reaches the page.
    const answers = await holdRequests(page, 'POST', sendPath(group.id), 'answer');
    onTestFinished(() => closeHeld(page, answers));
    await type(page, 'متن نخست');
    await expect.poll(() => delivered(group.id), SLOW).toEqual(['متن نخست']);
    await expect.poll(() => answers.held.length, SLOW).toBe(1);
    const sending = (await rowsOf(page)).find((row) => row.type === 'chat.send')!;
    await editMessageTo(view(page), sending.entityId, 'متن نخست', 'متن ویرایش‌شده');
    await bubble(page, sending.entityId).getByText('متن ویرایش‌شده').waitFor(SLOW);

    await secondsUntil(page, () => answers.held.length === 2);
    answers.held[1]!.pass();
    await expect.poll(() => delivered(group.id), SLOW).toEqual(['متن ویرایش‌شده']);
    await bubble(readerPage, sending.entityId).getByText('متن ویرایش‌شده').waitFor(SLOW);
    await expect.poll(() => statuses(page), SLOW).toEqual([['متن ویرایش‌شده', 'sent']]);
  });

  // A 408 never reaches the page here: the browser itself repeats the request.
  test.each([['an access token refused again after its renewal (401)', 401, 'TOKEN_EXPIRED', 2]])('%s is tried again, not shown as refused', async (_name, status, code, times) => {
    const group = groupWithPeer(`گذرا ${status}`);
    const page = await newPage(person.context);
    await openConversation(page, group.id);
    service.faults.answerNext({ path: sendPath(group.id), method: 'POST', status, body: problem(status, code), times });
    await type(page, `پیام پس از ${status}`);
    await expect.poll(() => delivered(group.id), SLOW).toEqual([`پیام پس از ${status}`]);
    await expect.poll(() => statuses(page), SLOW).toEqual([[`پیام پس از ${status}`, 'sent']]);
    await page.close();
  });

  // Each write the service refuses once is marked on its message; after a reload the mark's
  // retry delivers it and its discard leaves the service as it was.
  test.each([
    ['a reaction', 'retry', 'PUT', (id: string) => `${editPath(id)}/reaction`],
    ['a reaction', 'discard', 'PUT', (id: string) => `${editPath(id)}/reaction`],
    ['an edit', 'retry', 'PATCH', editPath],
    ['an edit', 'discard', 'PATCH', editPath],
    ['a deletion', 'retry', 'DELETE', editPath],
    ['a deletion', 'discard', 'DELETE', editPath],
  ] as const)('%s refused once keeps its mark through a reload, and its %s does what it says', async (_name, choice, method, pathOf) => {
    const store = service.chat.store;
    const group = groupWithPeer(`نشان ${method} ${choice}`);
    const target = store.send(group.id, me().id, { content: '<p>پیام نشان</p>' })!;
    const page = await newPage(person.context);
    await openConversation(page, group.id);
    service.faults.failNext({ path: pathOf(target.id), method, code: 'FORBIDDEN' });
    if (method === 'PUT') {
      await bubble(page, target.id).click({ button: 'right' });
      await page.locator('[data-slot="reaction-strip"] [data-emoji="🔥"]').click();
    } else if (method === 'PATCH') {
      await editMessageTo(view(page), target.id, 'پیام نشان', 'پیام نشان تازه');
    } else {
      await bubble(page, target.id).click({ button: 'right' });
      await page.getByRole('menuitem', { name: text.delete }).click();
    }
    const failedMark = () => bubble(page, target.id).getByRole('button', { name: text.sendFailed });
    // The first refusal is final: no wait for retries.
    await failedMark().waitFor(SLOW);
    await page.reload();
    await view(page).waitFor(SLOW);
    await failedMark().waitFor(SLOW);
    await failedMark().click();
    await page.getByRole('menuitem', { name: choice === 'retry' ? text.retry : text.remove }).click();
    await failedMark().waitFor({ state: 'detached', ...SLOW });
    await expect.poll(() => queuedWrites(page), SLOW).toEqual([]);
    const held = log(group.id).find((message) => message.id === target.id);
    const done = choice === 'retry';
    if (method === 'PUT') expect(held?.reactions).toEqual(done ? [{ userId: me().id, emoji: '🔥' }] : []);
    if (method === 'PATCH') expect(plain(held!.content)).toBe(done ? 'پیام نشان تازه' : 'پیام نشان');
    if (method === 'DELETE') expect(held === undefined).toBe(done);
    await page.close();
  });

  test('when the network comes back, a message typed offline goes at once, not after the socket waited out its delay', async () => {
    const group = groupWithPeer('بازگشت شبکه');
    const page = await newPage(person.context);
    await page.clock.install();
    // The chat socket cannot get through until the test lets it.
    let socketTries = 0;
    let socketsPass = false;
    await page.routeWebSocket(/\/v1\/chat\/ws/, (socket) => {
      socketTries += 1;
      if (socketsPass) socket.connectToServer();
      else socket.close();
    });
    await openConversation(page, group.id);
    // The first try and those after 1, 2, 4, 8 and 16 s: the next one waits 30 s.
    await secondsUntil(page, () => socketTries >= 6);
    await goOffline(page, true);
    await type(page, 'پیام پس از بازگشت');
    await expect.poll(() => statuses(page), SLOW).toEqual([['پیام پس از بازگشت', 'pending']]);
    socketsPass = true;
    await goOffline(page, false);
    // Well inside the socket's 30 s.
    await expect.poll(() => delivered(group.id), { timeout: 15_000 }).toEqual(['پیام پس از بازگشت']);
    await page.close();
  });
});

const TYPES: Record<string, string> = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json', '.svg': 'image/svg+xml', '.png': 'image/png', '.woff2': 'font/woff2', '.wasm': 'application/wasm' };

// The page's own files, as the desktop serves them from its table; the service is out of reach.
async function serveFromBuild(address: string): Promise<{ status: number; contentType: string; body: Buffer } | null> {
  const { pathname } = new URL(address);
  if (pathname.startsWith('/v1/')) return null;
  const path = normalize(decodeURIComponent(pathname));
  const file = extname(path) ? join(WEB_DIST, path) : join(WEB_DIST, 'index.html');
  if (!file.startsWith(WEB_DIST)) return null;
  const body = await readFile(file).catch(() => null);
  return body ? { status: 200, contentType: TYPES[extname(file)] ?? 'application/octet-stream', body } : null;
}
