// What a session opened ends with it, and every request is judged by who the person is now: the
// chat socket and the notification stream of a person signed out, deactivated or expired while
// connected; the call of a conversation the person was removed from; an edit that says what the
// send may not.
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { WebSocket } from 'ws';
import { signInResponseSchema } from '../../web/app/contracts/auth.ts';
import { liveRoomJoinSchema, liveRoomReadSchema } from '../../web/app/calls/contracts.ts';
import { chatConversationSchema, chatMessageSchema } from '../../web/app/contracts/chat.ts';
import { chatSocketProtocols, type ChatServerFrame } from '../../web/app/contracts/chat-socket.ts';
import { problemDetailsSchema } from '../../web/app/contracts/problem-details.ts';
import { TEST_MEDIA_PATH } from './areas/calls.ts';
import { CHAT_SOCKET_PATH } from './areas/chat-socket.ts';
import { bearerCall, signInEveryone } from './bearer-call.ts';
import { demoUsers } from './demo.ts';
import { startTestService, type TestService } from './server.ts';
import { SessionBook } from './sessions.ts';

let service: TestService;
let tokens: Record<string, string>;
// How far the sessions' clock is ahead of the machine's.
let sessionClockAhead = 0;
beforeEach(async () => {
  sessionClockAhead = 0;
  const users = demoUsers();
  const sessions = new SessionBook(users, 900, () => Date.now() + sessionClockAhead);
  service = await startTestService({ users, sessions });
  tokens = await signInEveryone(service);
});
afterEach(() => service.close());

const ADMIN = 'demo@demo.qiro.test';
const LEILA = 'leila@demo.qiro.test';
const OMID = 'omid@demo.qiro.test';
const OUTSIDER = 'person@second.qiro.test';
const idOf = (email: string) => service.users.find((user) => user.email === email)!.id;
const passwordOf = (email: string) => service.users.find((user) => user.email === email)!.password;
const call = (method: string, path: string, token: string, body?: unknown) => bearerCall(service.origin, method, path, token, body);
const code = (answer: { body: unknown }) => problemDetailsSchema.parse(answer.body).code;

async function signIn(email: string) {
  const response = await fetch(`${service.origin}/v1/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password: passwordOf(email) }),
  });
  return signInResponseSchema.parse(await response.json());
}

interface Watched {
  frames: unknown[];
  opened: Promise<boolean>;
  closed: Promise<number>;
}

// A socket that keeps what it received and how it ended; `opened` is false for a refused upgrade.
function watch(socket: WebSocket): Watched {
  const frames: unknown[] = [];
  socket.on('message', (data) => frames.push(JSON.parse(data.toString())));
  const opened = new Promise<boolean>((resolve) => {
    socket.once('open', () => resolve(true));
    socket.once('error', () => resolve(false));
  });
  const closed = new Promise<number>((resolve) => socket.once('close', (closeCode) => resolve(closeCode)));
  return { frames, opened, closed };
}

const ws = (path: string) => `${service.origin.replace('http', 'ws')}${path}`;
const chatSocket = (token: string) => watch(new WebSocket(ws(CHAT_SOCKET_PATH), chatSocketProtocols(token)));
const notificationStream = (token: string) => {
  const socket = new WebSocket(ws('/v1/notifications/ws?channel=browser-stream'), ['qiro.notifications.v1', `qiro.token.${token}`]);
  // The stream sends what was logged only after the client's resume.
  socket.on('message', (data) => {
    const frame = JSON.parse(data.toString()) as { type: string; currentCursor?: string };
    if (frame.type === 'hello') socket.send(JSON.stringify({ type: 'resume', schemaVersion: 1, cursor: frame.currentCursor }));
  });
  return watch(socket);
};

const newMessages = (watched: Watched) =>
  (watched.frames as ChatServerFrame[]).filter((frame) => frame.event === 'newMessage').map((frame) => (frame.data as { content: string }).content);
const chatEvents = (watched: Watched) =>
  (watched.frames as { type?: string; event?: { kind?: string; conversationId?: string } }[]).filter((frame) => frame.type === 'event');

async function directWith(from: string, to: string) {
  const created = await call('POST', '/v1/chat/conversations', tokens[from]!, { type: 'direct', userId: idOf(to) });
  return chatConversationSchema.parse(created.body);
}

const write = async (token: string, conversationId: string, content: string) =>
  chatMessageSchema.parse((await call('POST', `/v1/chat/conversations/${conversationId}/messages`, token, { content })).body);

// Both live roads are open and have delivered one message, so the person is surely connected.
async function connected(email: string, token: string, conversationId: string) {
  const chat = chatSocket(token);
  const stream = notificationStream(token);
  expect(await chat.opened).toBe(true);
  expect(await stream.opened).toBe(true);
  await expect.poll(() => service.chat.socket.connectionCount(idOf(email))).toBe(1);
  await expect.poll(() => service.notifications.resumes(idOf(email)).length).toBeGreaterThan(0);
  await write(tokens[OMID]!, conversationId, 'پیش از پایان');
  await expect.poll(() => newMessages(chat)).toEqual(['پیش از پایان']);
  await expect.poll(() => chatEvents(stream).length).toBe(1);
  return { chat, stream };
}

describe('a session that ends closes what it opened', () => {
  test.each([
    {
      how: 'signed out',
      end: async (token: string) => expect((await call('POST', '/v1/auth/logout', token)).status).toBe(204),
      closeCode: 4003,
      renewed: false,
    },
    {
      how: 'deactivated by the administrator',
      end: async () => expect((await call('PATCH', `/v1/admin/users/${idOf(LEILA)}`, tokens[ADMIN]!, { isActive: false })).status).toBe(200),
      closeCode: 4003,
      renewed: false,
    },
    {
      // The token runs out by the service's clock; nothing tells the service it did.
      how: 'expired',
      end: async () => {
        sessionClockAhead = service.sessions.accessTokenTtlSeconds * 1000 + 1_000;
        tokens[OMID] = (await signIn(OMID)).accessToken;
      },
      closeCode: 4001,
      renewed: true,
    },
  ])('$how while connected: socket and stream closed with $closeCode, nothing more delivered', async ({ end, closeCode, renewed }) => {
    const signedIn = await signIn(LEILA);
    const conversation = await directWith(OMID, LEILA);
    const { chat, stream } = await connected(LEILA, signedIn.accessToken, conversation.id);

    await end(signedIn.accessToken);
    await write(tokens[OMID]!, conversation.id, 'پس از پایان');
    expect(await chat.closed).toBe(closeCode);
    expect(await stream.closed).toBe(closeCode);
    expect(newMessages(chat)).toEqual(['پیش از پایان']);
    expect(chatEvents(stream)).toHaveLength(1);

    // What the clients do on these codes: renew, then connect again with what they got.
    const renewal = await fetch(`${service.origin}/v1/auth/refresh`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ refreshToken: signedIn.refreshToken }),
    });
    expect(renewal.ok).toBe(renewed);
    const token = renewed ? signInResponseSchema.shape.accessToken.parse(((await renewal.json()) as { accessToken: unknown }).accessToken) : signedIn.accessToken;
    const chatAgain = chatSocket(token);
    const streamAgain = notificationStream(token);
    expect(await chatAgain.opened).toBe(renewed);
    if (!renewed) {
      expect(await streamAgain.closed).toBe(4003);
      return;
    }
    expect(await streamAgain.opened).toBe(true);
    await expect.poll(() => service.chat.socket.connectionCount(idOf(LEILA))).toBe(1);
    await write(tokens[OMID]!, conversation.id, 'دوباره');
    await expect.poll(() => newMessages(chatAgain)).toEqual(['دوباره']);
    await expect.poll(() => chatEvents(streamAgain).length).toBe(1);
  });

  test('a session ended by the service at once closes its sockets before anything else happens', async () => {
    const signedIn = await signIn(LEILA);
    const chat = chatSocket(signedIn.accessToken);
    const stream = notificationStream(signedIn.accessToken);
    expect([await chat.opened, await stream.opened]).toEqual([true, true]);
    service.sessions.expireAccessToken(signedIn.accessToken);
    expect([await chat.closed, await stream.closed]).toEqual([4001, 4001]);
  });

  test("another of the person's sessions keeps its sockets", async () => {
    const [ending, staying] = [await signIn(LEILA), await signIn(LEILA)];
    const conversation = await directWith(OMID, LEILA);
    const ended = chatSocket(ending.accessToken);
    const kept = chatSocket(staying.accessToken);
    expect([await ended.opened, await kept.opened]).toEqual([true, true]);
    expect((await call('POST', '/v1/auth/logout', ending.accessToken)).status).toBe(204);
    expect(await ended.closed).toBe(4003);
    await write(tokens[OMID]!, conversation.id, 'برای نشست دیگر');
    await expect.poll(() => newMessages(kept)).toEqual(['برای نشست دیگر']);
  });
});

describe('membership is judged at the time of the request', () => {
  test('a member removed from a conversation is out of its call: no credential, no media room', async () => {
    const created = await call('POST', '/v1/chat/conversations', tokens[ADMIN]!, { type: 'group', name: 'گروه', memberIds: [idOf(LEILA), idOf(OMID)] });
    const conversation = chatConversationSchema.parse(created.body);
    const livePath = `/v1/chat/conversations/${conversation.id}/live-room`;
    liveRoomJoinSchema.parse((await call('POST', livePath, tokens[ADMIN]!)).body);
    const joined = liveRoomJoinSchema.parse((await call('POST', livePath, tokens[LEILA]!)).body);
    const media = (credential: string) => fetch(`${service.origin}${TEST_MEDIA_PATH}`, { headers: { Authorization: `Bearer ${credential}` } });
    expect((await media(joined.credential)).status).toBe(200);

    expect((await call('DELETE', `/v1/chat/conversations/${conversation.id}/members/${idOf(LEILA)}`, tokens[ADMIN]!)).status).toBe(204);
    const roomPath = `/v1/chat/live-rooms/${joined.liveRoom.id}`;
    const refusals = [
      await call('POST', livePath, tokens[LEILA]!),
      await call('GET', livePath, tokens[LEILA]!),
      await call('DELETE', `${roomPath}/participants/me`, tokens[LEILA]!),
      await call('DELETE', `${roomPath}/rings/me`, tokens[LEILA]!),
      await call('POST', `${roomPath}/hands/lower`, tokens[LEILA]!, { userId: idOf(ADMIN) }),
    ];
    expect(refusals.map(code)).toEqual(['NOT_FOUND', 'NOT_FOUND', 'NOT_FOUND', 'NOT_FOUND', 'NOT_FOUND']);
    expect((await media(joined.credential)).status).toBe(401);
    // The media room let her go, as the members see it.
    expect(liveRoomReadSchema.parse((await call('GET', livePath, tokens[ADMIN]!)).body)?.participantIds).toEqual([idOf(ADMIN)]);
    // The one who stayed is still rung and may still join.
    expect(liveRoomJoinSchema.parse((await call('POST', livePath, tokens[OMID]!)).body).liveRoom.participantIds).toEqual([idOf(ADMIN), idOf(OMID)]);
  });
});

describe('an edit keeps the rules of the send', () => {
  const mention = (id: string) => `<p>ببین <span data-type="mention" data-id="${id}" data-label="کسی"><span>@</span><span>کسی</span></span></p>`;

  test.each([
    ['the other organisation’s person', () => idOf(OUTSIDER), 400],
    ['a person who does not exist', () => '00000000-0000-4000-8000-000000000000', 400],
    ['a colleague', () => idOf(OMID), null],
  ])('a mention of %s: the send and the edit answer alike', async (_who, mentioned, refusal) => {
    const conversation = await directWith(LEILA, OMID);
    const sent = await call('POST', `/v1/chat/conversations/${conversation.id}/messages`, tokens[LEILA]!, { content: mention(mentioned()) });
    const plain = await write(tokens[LEILA]!, conversation.id, '<p>سلام</p>');
    const edited = await call('PATCH', `/v1/chat/messages/${plain.id}`, tokens[LEILA]!, { content: mention(mentioned()) });
    expect([sent.status, edited.status]).toEqual(refusal === null ? [201, 204] : [refusal, refusal]);
    const log = service.chat.store.messageLog(conversation.id).map((message) => message.content);
    expect(log.at(-1)).toBe(refusal === null ? mention(mentioned()) : '<p>سلام</p>');
  });
});
