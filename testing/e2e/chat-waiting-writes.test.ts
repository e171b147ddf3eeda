// What each person sees of a conversation while writes are still on their way, through the real
// chat pages with the other person watching in another browser. The writer sees what the service
// holds, in its order, then every write still waiting, whatever road the conversation took to the
// screen: a reload during an outage, a refetch while writes wait, a conversation that could not
// load, an edit followed by a reload; the list's preview and the failure toast follow. The reader,
// whose connection dropped while messages came in, sees every one of them once it is back, even
// when a message of their own or a live one arrived first.
import { randomUUID } from 'node:crypto';
import type { Page, WebSocketRoute } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { chatMessages, chatPageMessages } from '../../web/app/chat/messages.ts';
import type { TestService } from '../service/server.ts';
import type { TestBrowser } from './harness/browser.ts';
import { COLLEAGUE_EMAIL, conversationView, messageBubble, shownStatuses, shownTexts, startTwoPeople, type TwoPeople } from './harness/chat-two-people.ts';
import { holdRequests } from './harness/held-requests.ts';
import { editMessageTo } from './harness/message-edit.ts';

vi.setConfig({ testTimeout: 180_000, hookTimeout: 120_000 });
const SLOW = { timeout: 30_000 };
const errors: string[] = [];
let people: TwoPeople;
let service: TestService;
let writer: TestBrowser;
let readerPage: Page;

const me = () => service.users[0]!;
const peer = () => service.users.find((user) => user.email === COLLEAGUE_EMAIL)!;
// A new group of the two, so that no road sees another's messages.
const groupWithPeer = (name: string) => service.chat.store.createGroup(me().id, { type: 'group', name, memberIds: [peer().id] });

beforeAll(async () => {
  people = await startTwoPeople(async (context) => {
    const page = await context.newPage();
    page.on('pageerror', (error) => errors.push(error.message));
    return page;
  });
  ({ service, writer, readerPage } = people);
});
afterAll(() => people?.close());

const view = conversationView;
const bubble = messageBubble;
const statuses = shownStatuses;
const toast = (page: Page, words: string) => page.locator('[data-sonner-toast]').filter({ hasText: words }).first();
const preview = (page: Page, conversationId: string) =>
  page.locator(`[data-slot="conversation-list"] [data-conversation-id="${conversationId}"]`).innerText();

async function writerPage(): Promise<Page> {
  const page = await writer.context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  return page;
}

async function openConversation(page: Page, conversationId: string): Promise<void> {
  await page.goto(`${service.origin}/panel/chat/${conversationId}`);
  await view(page).waitFor(SLOW);
}

async function type(page: Page, words: string): Promise<void> {
  const editor = view(page).locator('[data-slot="composer-editor"]');
  await editor.click();
  await page.keyboard.type(words);
  await page.keyboard.press('Enter');
  await view(page).locator('[data-message-id] [data-slot="message-text"]', { hasText: new RegExp(`^${words}$`) }).waitFor(SLOW);
}

const plain = (html: string) => html.replace(/<[^>]+>/g, '');
const delivered = (conversationId: string) => service.chat.store.messageLog(conversationId).map((message) => plain(message.content));
const sendPath = (conversationId: string) => `/v1/chat/conversations/${conversationId}/messages`;
const messagePath = (messageId: string) => `/v1/chat/messages/${messageId}`;
const reactionPath = (messageId: string) => `/v1/chat/messages/${messageId}/reaction`;
const loads = (conversationId: string) => service.requests.filter((request) => request.method === 'GET' && request.path === sendPath(conversationId)).length;

// Sends that never get an answer: the writer's connection reaches nothing.
const outage = (conversationId: string) => service.faults.dropNext({ path: sendPath(conversationId), method: 'POST', times: 1_000 });

// The service answers again; coming back, it cut the writer's socket, which the page opens again
// and then sends what waits at once.
function serviceBack(): void {
  service.faults.clear();
  service.chat.socket.dropConnections(me().id);
}

interface WriterRoad {
  name: string;
  // Leaves the writer's page where it shows the conversation with writes still waiting, and
  // answers what it should show then and, once the service is back, what everyone sees.
  run(page: Page, groupId: string): Promise<{ waiting: string[][]; after: string[] }>;
}

const writerRoads: WriterRoad[] = [
  {
    name: 'a reload while a refused send and the sends after it wait',
    async run(page, groupId) {
      await openConversation(page, groupId);
      service.faults.failNext({ path: sendPath(groupId), method: 'POST', code: 'FORBIDDEN' });
      await type(page, 'ردشده پیش از بازخوانی');
      await expect.poll(() => statuses(page), SLOW).toEqual([['ردشده پیش از بازخوانی', 'failed']]);
      outage(groupId);
      await type(page, 'در صف یک');
      await type(page, 'در صف دو');
      await page.reload();
      await view(page).waitFor(SLOW);
      return {
        waiting: [['ردشده پیش از بازخوانی', 'failed'], ['در صف یک', 'pending'], ['در صف دو', 'pending']],
        after: ['در صف یک', 'در صف دو'],
      };
    },
  },
  {
    name: 'a refetch after a refused reaction while sends wait, its toast naming the reaction',
    async run(page, groupId) {
      const seen = service.chat.store.send(groupId, peer().id, { content: '<p>پیام دیده‌شده</p>' });
      await openConversation(page, groupId);
      await bubble(page, seen.id).waitFor(SLOW);
      const reactions = await holdRequests(page, 'PUT', reactionPath(seen.id), 'answer');
      service.faults.failNext({ path: reactionPath(seen.id), method: 'PUT', code: 'FORBIDDEN' });
      await bubble(page, seen.id).click({ button: 'right' });
      await page.locator('[data-slot="reaction-strip"] [data-emoji="🔥"]').click();
      await expect.poll(() => reactions.held.length, SLOW).toBe(1);
      outage(groupId);
      await type(page, 'پس از واکنش یک');
      await type(page, 'پس از واکنش دو');
      const before = loads(groupId);
      reactions.open();
      await toast(page, chatMessages.reactionFailed).waitFor(SLOW);
      // The refetch has landed once the refused reaction is gone from the message.
      await expect.poll(() => loads(groupId), SLOW).toBeGreaterThan(before);
      await bubble(page, seen.id).locator('[data-emoji="🔥"]').waitFor({ state: 'detached', ...SLOW });
      expect(await toast(page, chatMessages.deliveryFailed).count()).toBe(0);
      return {
        // The refused reaction's message keeps the failed mark, with its retry and discard.
        waiting: [['پیام دیده‌شده', 'failed'], ['پس از واکنش یک', 'pending'], ['پس از واکنش دو', 'pending']],
        after: ['پیام دیده‌شده', 'پس از واکنش یک', 'پس از واکنش دو'],
      };
    },
  },
  {
    name: 'a conversation that could not load during the outage',
    async run(page, groupId) {
      service.chat.store.send(groupId, peer().id, { content: '<p>پیش از خاموشی</p>' });
      service.faults.dropNext({ path: sendPath(groupId), method: 'GET', times: 1_000 });
      outage(groupId);
      await page.goto(`${service.origin}/panel/chat/${groupId}`);
      await view(page).getByText(chatPageMessages.messagesFailed).waitFor(SLOW);
      await type(page, 'در گفتگوی بارنشده');
      return { waiting: [['در گفتگوی بارنشده', 'sending']], after: ['پیش از خاموشی', 'در گفتگوی بارنشده'] };
    },
  },
  {
    name: 'a reload after an edit that has not gone yet',
    async run(page, groupId) {
      const mine = service.chat.store.send(groupId, me().id, { content: '<p>متن پیشین</p>' });
      await openConversation(page, groupId);
      service.faults.dropNext({ path: messagePath(mine.id), method: 'PATCH', times: 1_000 });
      await editMessageTo(view(page), mine.id, 'متن پیشین', 'متن تازه');
      await bubble(page, mine.id).getByText('متن تازه').waitFor(SLOW);
      await page.reload();
      await view(page).waitFor(SLOW);
      return { waiting: [['متن تازه', 'pending']], after: ['متن تازه'] };
    },
  },
];

describe('the writer sees the service’s messages, then every write still waiting', () => {
  test.for(writerRoads)('after $name', async ({ run }, { onTestFinished }) => {
    const group = groupWithPeer(`گروه ${randomUUID().slice(0, 8)}`);
    await openConversation(readerPage, group.id);
    const page = await writerPage();
    onTestFinished(async () => {
      service.faults.clear();
      await page.close();
    });
    const { waiting, after } = await run(page, group.id);
    await expect.poll(() => statuses(page), SLOW).toEqual(waiting);

    serviceBack();
    await expect.poll(() => delivered(group.id), SLOW).toEqual(after);
    await expect.poll(() => shownTexts(readerPage), SLOW).toEqual(after);
    // A failed send stays after what the service holds; a message the service holds whose own
    // write (a reaction) failed keeps its mark where it is.
    const failed = waiting.filter(([, status]) => status === 'failed').map(([line]) => line!);
    const failedSends = failed.filter((line) => !after.includes(line));
    await expect.poll(() => statuses(page), SLOW).toEqual([
      ...after.map((line) => [line, failed.includes(line) ? 'failed' : 'sent']),
      ...failedSends.map((line) => [line, 'failed']),
    ]);
  });

  test('a message another tab delivered takes its place once the first tab hears of it, not below newer ones', async ({ onTestFinished }) => {
    const group = groupWithPeer('دو زبانه');
    const earlier = service.chat.store.send(group.id, peer().id, { content: '<p>پیش از هر دو</p>' });
    const first = await writerPage();
    const second = await writerPage();
    // The first tab's socket opens but hears nothing until the test lets it through to the service,
    // and its sends reach nothing: its write can only be delivered by the other tab.
    let deaf: WebSocketRoute | null = null;
    let hearing = false;
    await first.routeWebSocket(/\/v1\/chat\/ws/, (socket) => {
      if (hearing) socket.connectToServer();
      else deaf = socket;
    });
    await first.route(
      (url) => url.pathname === sendPath(group.id),
      (route) => (route.request().method() === 'POST' ? route.abort('internetdisconnected') : route.fallback()),
    );
    onTestFinished(async () => {
      await first.close();
      await second.close();
    });
    await openConversation(first, group.id);
    await openConversation(second, group.id);
    await expect.poll(() => deaf !== null, SLOW).toBe(true);
    await type(first, 'از زبانه یکم');
    // The other tab, back on its own connection, delivers what waits.
    service.chat.socket.dropConnections(me().id);
    await expect.poll(() => delivered(group.id), SLOW).toEqual(['پیش از هر دو', 'از زبانه یکم']);
    service.chat.store.send(group.id, peer().id, { content: '<p>پس از تحویل</p>' });
    await expect.poll(() => shownTexts(second), SLOW).toEqual(['پیش از هر دو', 'از زبانه یکم', 'پس از تحویل']);
    await bubble(first, earlier.id).waitFor(SLOW);

    hearing = true;
    await deaf!.close();
    const everything = ['پیش از هر دو', 'از زبانه یکم', 'پس از تحویل'];
    await expect.poll(() => statuses(first), SLOW).toEqual(everything.map((line) => [line, 'sent']));
  });

  test('the list’s preview is never a refused message, and is the newest one on its way after a reload', async ({ onTestFinished }) => {
    const group = groupWithPeer('پیش‌نمایش');
    service.chat.store.send(group.id, peer().id, { content: '<p>آخرین پیام رسیده</p>' });
    const page = await writerPage();
    onTestFinished(async () => {
      service.faults.clear();
      await page.close();
    });
    await page.goto(`${service.origin}/panel/chat`);
    await page.locator(`[data-slot="conversation-list"] [data-conversation-id="${group.id}"]`).click();
    await view(page).getByText('آخرین پیام رسیده').waitFor(SLOW);
    service.faults.failNext({ path: sendPath(group.id), method: 'POST', code: 'FORBIDDEN' });
    await type(page, 'پیام ردشده');
    await expect.poll(() => statuses(page), SLOW).toEqual([['آخرین پیام رسیده', 'sent'], ['پیام ردشده', 'failed']]);
    await expect.poll(() => preview(page, group.id), SLOW).toContain('آخرین پیام رسیده');

    outage(group.id);
    await type(page, 'پیام در راه');
    await page.reload();
    await view(page).waitFor(SLOW);
    await expect.poll(() => preview(page, group.id), SLOW).toContain('پیام در راه');
    expect(await preview(page, group.id)).not.toContain('پیام ردشده');
  });
});

// The reader's socket is cut and kept out while the writer's messages come in.
async function readerCutOff(): Promise<void> {
  service.chat.socket.holdConnections(true);
  service.chat.socket.dropConnections(peer().id);
  await view(readerPage).locator('[data-slot="connection-indicator"]').waitFor(SLOW);
}

async function readerBack(): Promise<void> {
  service.chat.socket.holdConnections(false);
  await view(readerPage).locator('[data-slot="connection-indicator"]').waitFor({ state: 'detached', ...SLOW });
}

interface ReaderRoad {
  name: string;
  // With the reader cut off after `missed` came in, what else reaches the reader's page first.
  run(groupId: string, writerView: Page): Promise<void>;
}

const readerRoads: ReaderRoad[] = [
  {
    name: 'a message of the reader’s own, answered before the socket is back',
    async run(groupId) {
      await type(readerPage, 'از خواننده');
      await expect.poll(() => delivered(groupId).at(-1), SLOW).toBe('از خواننده');
      await readerBack();
    },
  },
  {
    name: 'a live message that comes before the catch-up',
    async run(groupId, writerView) {
      const sends = await holdRequests(readerPage, 'POST', sendPath(groupId));
      try {
        await type(readerPage, 'از خواننده');
        // The reader's own send holds the resynchronisation, which delivers it before catching up.
        await expect.poll(() => sends.held.length, SLOW).toBe(1);
        await readerBack();
        await type(writerView, 'زنده پس از بازگشت');
        await view(readerPage).getByText('زنده پس از بازگشت').waitFor(SLOW);
      } finally {
        sends.open();
      }
      await expect.poll(() => delivered(groupId).includes('از خواننده'), SLOW).toBe(true);
    },
  },
];

describe('the reader’s open conversation misses nothing after a reconnect', () => {
  test.for(readerRoads)('with $name', async ({ run }, { onTestFinished }) => {
    const group = groupWithPeer(`گروه ${randomUUID().slice(0, 8)}`);
    const page = await writerPage();
    onTestFinished(async () => {
      service.chat.socket.holdConnections(false);
      await page.close();
    });
    await Promise.all([openConversation(page, group.id), openConversation(readerPage, group.id)]);
    await type(page, 'پیش از قطع');
    await view(readerPage).getByText('پیش از قطع').waitFor(SLOW);

    await readerCutOff();
    const missed = ['در غیاب یک', 'در غیاب دو', 'در غیاب سه'];
    for (const line of missed) await type(page, line);
    await expect.poll(() => delivered(group.id).slice(-3), SLOW).toEqual(missed);
    await run(group.id, page);

    await expect.poll(() => shownTexts(readerPage), SLOW).toEqual(delivered(group.id));
    expect(delivered(group.id).slice(0, 4)).toEqual(['پیش از قطع', ...missed]);
  });

  test('no page threw', () => {
    expect(errors).toEqual([]);
  });
});
