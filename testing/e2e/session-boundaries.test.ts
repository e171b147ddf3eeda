// A person's live connections end with their session: signed in on the chat page, with the chat
// socket and the notification stream open, the person's session is signed out, the person is
// deactivated by the administrator, or the access token expires; the colleague writes afterwards.
// And a person signs in only on their own organisation's page.
import type { Page } from 'playwright-core';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { sessionMessages } from '../../web/app/session/messages.ts';
import { bearerCall } from '../service/bearer-call.ts';
import { DEMO_ORGANIZATION, SECOND_ORGANIZATION } from '../service/demo.ts';
import { ownOrigin } from '../service/server.ts';
import { CHAT_SOCKET_PATH } from '../service/areas/chat-socket.ts';
import { NOTIFICATION_STREAM_PATH } from '../service/notification-stream.ts';
import { notificationBrowserRun } from './harness/notification-browser.ts';
import { storedSession } from './harness/stored-session.ts';

const run = notificationBrowserRun();
vi.setConfig({ testTimeout: 120_000 });

// In the page: the code each socket it opens closed with, kept in the tab's session storage so
// that a reload (a sign-out's) keeps what came before it.
const CLOSE_RECORDER = `(() => {
  const Native = window.WebSocket;
  const KEY = 'test:socket-closes';
  window.WebSocket = class extends Native {
    constructor(url, protocols) {
      super(url, protocols);
      const path = new URL(url).pathname;
      this.addEventListener('close', (event) => {
        const closes = JSON.parse(sessionStorage.getItem(KEY) ?? '[]');
        sessionStorage.setItem(KEY, JSON.stringify([...closes, { path, code: event.code }]));
      });
    }
  };
})()`;

interface SocketRecord {
  path: string;
  frames: string[];
  closed: boolean;
}

// Every socket of the page as the browser saw it, outliving the page's documents.
function watchSockets(page: Page): SocketRecord[] {
  const records: SocketRecord[] = [];
  page.on('websocket', (socket) => {
    const record: SocketRecord = { path: new URL(socket.url()).pathname, frames: [], closed: false };
    records.push(record);
    socket.on('framereceived', ({ payload }) => {
      if (typeof payload === 'string') record.frames.push(payload);
    });
    socket.on('close', () => (record.closed = true));
  });
  return records;
}

// The codes the page's sockets closed with so far; none while a new document is loading.
const closeCodes = (page: Page) =>
  page
    .evaluate(() => JSON.parse(sessionStorage.getItem('test:socket-closes') ?? '[]') as { path: string; code: number }[])
    .catch(() => [] as { path: string; code: number }[]);

const person = (email: string) => run.service.users.find((user) => user.email === email)!;
const admin = () => person('demo@demo.qiro.test');
const call = (method: string, path: string, token: string, body?: unknown) => bearerCall(run.service.origin, method, path, token, body);

let pages: Page[] = [];
afterEach(async () => {
  await Promise.all(pages.map((page) => page.close()));
  pages = [];
});

async function signedInPage(email: string, domain = DEMO_ORGANIZATION.domain): Promise<{ page: Page; sockets: SocketRecord[] }> {
  const page = await run.browser.context.newPage();
  const sockets = watchSockets(page);
  pages.push(page);
  await page.addInitScript(CLOSE_RECORDER);
  await page.goto(`${run.origin}/`);
  await page.evaluate(() => localStorage.clear());
  await page.goto(`${run.origin}/`);
  await page.waitForURL(/\/auth\/server-setup$/);
  await page.getByLabel('آدرس میزبان').fill(domain);
  await page.getByRole('button', { name: 'بررسی و ورود' }).click();
  await page.getByRole('textbox', { name: 'نام کاربری' }).fill(email);
  await page.getByLabel('رمز عبور', { exact: true }).fill(person(email).password);
  await page.getByRole('button', { name: 'ورود', exact: true }).click();
  return { page, sockets };
}

async function tokenOf(email: string): Promise<string> {
  const response = await fetch(`${ownOrigin(run.service, email)}/v1/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password: person(email).password }),
  });
  return ((await response.json()) as { accessToken: string }).accessToken;
}

const received = (records: SocketRecord[], path: string, text: string) =>
  records.filter((record) => record.path === path && record.frames.some((frame) => frame.includes(text))).length;
const firstCodeOf = (closes: { path: string; code: number }[], path: string) => closes.find((close) => close.path === path)?.code ?? null;

describe('a session that ends while its page is connected', () => {
  test.each([
    {
      how: 'signed out',
      email: 'leila@demo.qiro.test',
      // The session's own sign-out reaches the service; this page is not told of it.
      end: async (page: Page) => expect((await call('POST', '/v1/auth/logout', (await storedSession(page))!.access_token)).status).toBe(204),
      code: 4003,
      resumes: false,
    },
    {
      how: 'deactivated by the administrator',
      email: 'omid@demo.qiro.test',
      end: async () => expect((await call('PATCH', `/v1/admin/users/${person('omid@demo.qiro.test').id}`, await tokenOf(admin().email), { isActive: false })).status).toBe(200),
      code: 4003,
      resumes: false,
    },
    {
      how: 'expired',
      email: 'nasrin@demo.qiro.test',
      end: async (page: Page) => expect(run.service.sessions.expireAccessToken((await storedSession(page))!.access_token)).toBe(true),
      code: 4001,
      resumes: true,
    },
  ])('$how: socket and stream closed with $code, the colleague’s next message not delivered', async ({ email, end, code, resumes }) => {
    const me = person(email);
    const { page, sockets } = await signedInPage(email);
    await page.waitForURL(/\/panel\/chat$/);
    const colleague = await tokenOf(admin().email);
    const created = await call('POST', '/v1/chat/conversations', colleague, { type: 'direct', userId: me.id });
    const conversationId = (created.body as { id: string }).id;
    const write = (content: string) => call('POST', `/v1/chat/conversations/${conversationId}/messages`, colleague, { content: `<p>${content}</p>` });

    // Connected on both roads: the colleague's first message reaches the page by each.
    await expect.poll(() => run.service.chat.socket.connectionCount(me.id)).toBeGreaterThan(0);
    await expect.poll(() => run.service.notifications.connectionCount(me.id)).toBeGreaterThan(0);
    expect((await write('پیش از پایان')).status).toBe(201);
    await expect.poll(() => [received(sockets, CHAT_SOCKET_PATH, 'پیش از پایان'), received(sockets, NOTIFICATION_STREAM_PATH, 'پیش از پایان')]).toEqual([1, 1]);
    expect(await closeCodes(page)).toEqual([]);

    await end(page);
    await expect.poll(async () => [firstCodeOf(await closeCodes(page), CHAT_SOCKET_PATH), firstCodeOf(await closeCodes(page), NOTIFICATION_STREAM_PATH)]).toEqual([code, code]);
    // The sockets open until the end; none of them is open now.
    const ended = [...sockets];
    await expect.poll(() => ended.every((record) => record.closed)).toBe(true);
    expect((await write('پس از پایان')).status).toBe(201);

    if (resumes) {
      // The stream renews the session on its close; both roads come back with the new token.
      await expect.poll(() => sockets.filter((record) => !record.closed).map((record) => record.path).sort()).toEqual([CHAT_SOCKET_PATH, NOTIFICATION_STREAM_PATH].sort());
      await expect.poll(() => run.service.chat.socket.connectionCount(me.id)).toBe(1);
      expect((await write('دوباره')).status).toBe(201);
      await expect.poll(() => received(sockets, CHAT_SOCKET_PATH, 'دوباره')).toBe(1);
    } else {
      // Nothing of the session is connected again, and the person is sent to sign in.
      await page.waitForURL(/\/auth\/login\/psw$/);
      expect(run.service.chat.socket.connectionCount(me.id)).toBe(0);
      expect(run.service.notifications.connectionCount(me.id)).toBe(0);
    }
    // What was written while the session had ended came by neither road on the sockets it had.
    expect(ended.filter((record) => record.frames.some((frame) => frame.includes('پس از پایان')))).toEqual([]);
    expect((run.service.chat.socket.received.get(me.id) ?? []).filter((frame) => JSON.stringify(frame).includes('پس از پایان'))).toEqual([]);
  });
});

describe("a person signs in on their own organisation's page only", () => {
  test("a colleague of the first organisation is refused on the second's page; the second's person is not", async () => {
    const { page } = await signedInPage('leila@demo.qiro.test', SECOND_ORGANIZATION.domain);
    await page.getByRole('alert').filter({ hasText: sessionMessages.wrongCredentials }).waitFor();
    expect(new URL(page.url()).pathname).not.toMatch(/^\/panel/);
    expect(await storedSession(page)).toBeNull();
    expect(await page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('qiro-desk.session')))).toEqual([]);

    await page.getByRole('textbox', { name: 'نام کاربری' }).fill('person@second.qiro.test');
    await page.getByLabel('رمز عبور', { exact: true }).fill(person('person@second.qiro.test').password);
    await page.getByRole('button', { name: 'ورود', exact: true }).click();
    await page.waitForURL(/\/panel\/chat$/);
    expect((await storedSession(page))?.user?.id).toBe(person('person@second.qiro.test').id);
  });
});
