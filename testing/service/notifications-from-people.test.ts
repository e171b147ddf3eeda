// What people do through the service's HTTP API reaches the others' notification streams, bell
// lists, unread summaries and chat sockets by itself, every frame read with the app's contracts.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { WebSocket } from 'ws';
import { alertListSchema } from '../../web/app/contracts/notification-settings.ts';
import { chatServerFrameSchema, chatSocketProtocols, type ChatServerFrame } from '../../web/app/contracts/chat-socket.ts';
import { chatConversationSchema, chatMessageSchema } from '../../web/app/contracts/chat.ts';
import { notificationServerFrameSchema, type NotificationServerFrame } from '../../web/app/contracts/notifications/frames.ts';
import { chatUnreadSummarySchema } from '../../web/app/contracts/notifications/summaries.ts';
import { problemDetailsSchema } from '../../web/app/contracts/problem-details.ts';
import { CHAT_SOCKET_PATH } from './areas/chat-socket.ts';
import { bearerCall, signInEveryone, type BearerAnswer } from './bearer-call.ts';
import { startTestService, type TestService } from './server.ts';

let service: TestService;
let tokens: Record<string, string>;
const sockets: WebSocket[] = [];

beforeAll(async () => {
  service = await startTestService();
  tokens = await signInEveryone(service);
});
afterAll(async () => {
  for (const socket of sockets) socket.terminate();
  await service?.close();
});

const person = (email: string) => ({ id: service.users.find((user) => user.email === email)!.id, token: tokens[email]! });
const leila = () => person('leila@demo.qiro.test');
const omid = () => person('omid@demo.qiro.test');
const nasrin = () => person('nasrin@demo.qiro.test');
const call = (method: string, path: string, token: string, body?: unknown) => bearerCall(service.origin, method, path, token, body);

// A notification stream of one channel, resumed at the service's current cursor, every frame
// parsed with the client's own schema (a frame it would refuse fails the parse).
async function stream(token: string, channel: 'desktop-stream' | 'browser-stream') {
  const socket = new WebSocket(`${service.origin.replace('http', 'ws')}/v1/notifications/ws?channel=${channel}`, ['qiro.notifications.v1', `qiro.token.${token}`]);
  sockets.push(socket);
  const frames: NotificationServerFrame[] = [];
  const resumed = new Promise<void>((done) =>
    socket.on('message', (data) => {
      const frame = notificationServerFrameSchema.parse(JSON.parse(data.toString()));
      if (frame.type === 'hello') {
        socket.send(JSON.stringify({ type: 'resume', schemaVersion: 1, cursor: frame.currentCursor }));
        setImmediate(done);
      } else frames.push(frame);
    }),
  );
  await resumed;
  return { socket, frames, events: () => frames.flatMap((frame) => (frame.type === 'event' ? [frame.event] : [])) };
}

function chatSocket(token: string) {
  const socket = new WebSocket(`${service.origin.replace('http', 'ws')}${CHAT_SOCKET_PATH}`, chatSocketProtocols(token));
  sockets.push(socket);
  const frames: ChatServerFrame[] = [];
  socket.on('message', (data) => frames.push(chatServerFrameSchema.parse(JSON.parse(data.toString()))));
  return { socket, frames, presenceOf: (userId: string) => frames.flatMap((frame) => (frame.event === 'presenceUpdate' && frame.data.userId === userId ? [frame.data.status] : [])).at(-1) };
}

async function group(name: string, owner: { token: string }, memberIds: string[]) {
  return chatConversationSchema.parse((await call('POST', '/v1/chat/conversations', owner.token, { type: 'group', name, memberIds })).body);
}

const send = async (conversationId: string, from: { token: string }, content: string, replyToId?: string) =>
  chatMessageSchema.parse((await call('POST', `/v1/chat/conversations/${conversationId}/messages`, from.token, { content, ...(replyToId ? { replyToId } : {}) })).body);

const alerts = async (of: { token: string }) => alertListSchema.parse((await call('GET', '/v1/notifications/me/alerts', of.token)).body).items;
const mention = (who: { id: string }, label: string) => `<p>سلام <span data-type="mention" data-id="${who.id}" data-label="${label}"><span>@</span><span>${label}</span></span> جلسه</p>`;

describe('a chat message becomes notifications', () => {
  test.each([
    ['a plain message', 'chat.message.received', false, 'chat-conversation'],
    ['a mention', 'chat.message.mentioned', true, 'chat-message'],
    ['a reply to her message', 'chat.thread.replied', true, 'chat-message'],
  ] as const)('%s reaches the recipient as %s, listed in the bell: %s', async (what, kind, listed, targetType) => {
    const conversation = await group(`گروه ${what}`, leila(), [omid().id, nasrin().id]);
    const own = await send(conversation.id, omid(), '<p>نوشتهٔ امید</p>');
    const desktop = await stream(omid().token, 'desktop-stream');
    const bystander = await stream(nasrin().token, 'desktop-stream');
    const content = kind === 'chat.message.mentioned' ? mention(omid(), 'امید کریمی') : '<p>سلام &amp; خوش آمدید</p>';
    const message = await send(conversation.id, leila(), content, kind === 'chat.thread.replied' ? own.id : undefined);

    await expect.poll(() => desktop.events().map((event) => event.kind), { timeout: 10_000 }).toEqual([kind]);
    const [event] = desktop.events();
    expect(event!.target.type).toBe(targetType);
    expect(event!.preview).toMatchObject({ level: 'sender-and-preview', senderName: 'لیلا احمدی', organizationName: 'سازمان نمونه', senderId: leila().id });
    if (kind !== 'chat.message.mentioned') expect(event!.preview).toMatchObject({ excerpt: 'سلام & خوش آمدید' });
    else expect(event!.preview).toMatchObject({ excerpt: 'سلام @امید کریمی جلسه' });
    expect(Boolean(event!.alertId)).toBe(listed);
    expect((await alerts(omid())).some((alert) => alert.id === event!.alertId)).toBe(listed);
    // The bystander of a mention still hears of the message; nobody hears of their own.
    await expect.poll(() => bystander.events().map((item) => item.kind)).toEqual(['chat.message.received']);
    expect(message.senderId).toBe(leila().id);
  });

  test("the sender's own stream, a muted conversation and a channel switched off stay quiet", async () => {
    const conversation = await group('گروه بی‌صدا', leila(), [omid().id, nasrin().id]);
    await call('PATCH', `/v1/chat/conversations/${conversation.id}/state`, nasrin().token, { mutedUntil: new Date(Date.now() + 3_600_000).toISOString() });
    await call('PUT', '/v1/notifications/me/preferences', omid().token, { overrides: [{ eventKind: 'chat.message.received', channelId: 'desktop-stream', enabled: false }] });
    const senderStream = await stream(leila().token, 'desktop-stream');
    const mutedStream = await stream(nasrin().token, 'desktop-stream');
    const omidDesktop = await stream(omid().token, 'desktop-stream');
    const omidBrowser = await stream(omid().token, 'browser-stream');
    await send(conversation.id, leila(), '<p>بی‌صدا</p>');
    await expect.poll(() => omidBrowser.events().length, { timeout: 10_000 }).toBe(1);
    expect(omidDesktop.events()).toEqual([]);
    expect(mutedStream.events()).toEqual([]);
    expect(senderStream.events()).toEqual([]);
    await call('PUT', '/v1/notifications/me/preferences', omid().token, { overrides: [] });
  });

  test('the mute switch keeps a mention off the streams and in the bell list', async () => {
    const conversation = await group('گروه خاموشی', leila(), [omid().id]);
    await call('PUT', '/v1/notifications/me/settings', omid().token, { dndEnabled: true });
    const desktop = await stream(omid().token, 'desktop-stream');
    await send(conversation.id, leila(), mention(omid(), 'امید'));
    await expect.poll(async () => (await alerts(omid())).filter((alert) => alert.target.type === 'chat-message' && alert.target.conversationId === conversation.id)).toHaveLength(1);
    expect(desktop.events()).toEqual([]);
    await call('PUT', '/v1/notifications/me/settings', omid().token, { dndEnabled: false });
  });

  test('a reaction to a message tells its author only', async () => {
    const conversation = await group('گروه واکنش', leila(), [omid().id, nasrin().id]);
    const message = await send(conversation.id, omid(), '<p>گزارش</p>');
    const author = await stream(omid().token, 'desktop-stream');
    const other = await stream(nasrin().token, 'desktop-stream');
    await call('PUT', `/v1/chat/messages/${message.id}/reaction`, leila().token, { emoji: '👍' });
    await expect.poll(() => author.events().map((event) => event.preview), { timeout: 10_000 }).toEqual([expect.objectContaining({ excerpt: '👍 گزارش' })]);
    expect(other.events()).toEqual([]);
  });
});

describe('reading follows the person to every device', () => {
  test('the unread summary follows messages and reads; a read withdraws the notifications and reads the alert', async () => {
    const summary = async () => chatUnreadSummarySchema.parse((await call('GET', '/v1/chat/conversations/unread-summary', nasrin().token)).body);
    const before = await summary();
    const conversation = await group('گروه خواندن', leila(), [nasrin().id]);
    const laptop = await stream(nasrin().token, 'desktop-stream');
    const phone = await stream(nasrin().token, 'browser-stream');
    await send(conversation.id, leila(), '<p>یک</p>');
    const last = await send(conversation.id, leila(), mention(nasrin(), 'نسرین'));
    expect(await summary()).toEqual({ unreadMessages: before.unreadMessages + 2, unreadConversations: before.unreadConversations + 1 });
    await expect.poll(() => phone.events().length, { timeout: 10_000 }).toBe(2);
    const alertId = phone.events().find((event) => event.alertId)!.alertId!;

    expect((await call('PATCH', `/v1/chat/conversations/${conversation.id}/state`, nasrin().token, { lastReadMessageId: last.id })).status).toBe(200);
    expect(await summary()).toEqual(before);
    for (const device of [laptop, phone]) {
      await expect.poll(() => device.frames.map((frame) => frame.type).slice(-2), { timeout: 10_000 }).toEqual(['notifications-removed', 'alert-read']);
      const removed = device.frames.find((frame) => frame.type === 'notifications-removed');
      expect(removed).toMatchObject({ eventIds: expect.arrayContaining(phone.events().map((event) => event.eventId)) });
      // The invitation to the group is read with it.
      expect(device.frames.at(-1)).toMatchObject({ alertIds: expect.arrayContaining([alertId]) });
    }
    expect((await alerts(nasrin())).find((alert) => alert.id === alertId)?.readAt).not.toBeNull();
  });
});

describe('calls and mail', () => {
  test('a ring rings on the stream until it is answered; a new mail is delivered', async () => {
    const direct = chatConversationSchema.parse((await call('POST', '/v1/chat/conversations', leila().token, { type: 'direct', userId: omid().id })).body);
    const desktop = await stream(omid().token, 'desktop-stream');
    const browser = await stream(omid().token, 'browser-stream');
    expect((await call('POST', `/v1/chat/conversations/${direct.id}/live-room`, leila().token)).status).toBe(200);
    await expect.poll(() => desktop.events().map((event) => event.kind), { timeout: 10_000 }).toEqual(['chat.call.rang']);
    const ring = desktop.events()[0]!;
    expect(ring).toMatchObject({ target: { type: 'call-room', conversationId: direct.id }, expiresAt: expect.any(String) });
    expect(ring.actions.map((action) => action.type)).toEqual(['answer-ring', 'decline-ring']);
    expect((await call('POST', `/v1/chat/conversations/${direct.id}/live-room`, omid().token)).status).toBe(200);
    await expect.poll(() => desktop.frames.at(-1)).toMatchObject({ type: 'notifications-removed', eventIds: [ring.eventId] });
    // A browser tab rings from its chat socket.
    expect(browser.events()).toEqual([]);

    const mail = await call('POST', '/v1/mail/messages', leila().token, { subject: 'صورت‌جلسه', body: '<p>پیوست</p>', to: [omid().id], cc: [], bcc: [], attachmentIds: [] });
    expect(mail.status).toBe(201);
    await expect.poll(() => desktop.events().at(-1)).toMatchObject({
      kind: 'mail.message.received',
      target: { type: 'mail-message', messageId: (mail.body as { id: string }).id },
      preview: { excerpt: 'صورت‌جلسه', senderName: 'لیلا احمدی' },
    });
  });
});

describe('presence', () => {
  test('a colleague learns of a person at once, and a socket opened later learns who is here', async () => {
    const watcher = chatSocket(nasrin().token);
    await new Promise((done) => watcher.socket.once('open', done));
    // No conversation joins them: being colleagues is enough.
    const arriving = chatSocket(omid().token);
    await new Promise((done) => arriving.socket.once('open', done));
    await expect.poll(() => watcher.presenceOf(omid().id), { timeout: 10_000 }).toBe('online');
    await expect.poll(() => arriving.presenceOf(nasrin().id), { timeout: 10_000 }).toBe('online');
    // A person of the other organisation is never told.
    const outsider = chatSocket(person('person@second.qiro.test').token);
    await new Promise((done) => outsider.socket.once('open', done));
    arriving.socket.close();
    await expect.poll(() => watcher.presenceOf(omid().id), { timeout: 10_000 }).toBe('offline');
    expect(outsider.frames.filter((frame) => frame.event === 'presenceUpdate')).toEqual([]);
  });
});

describe('the organisation boundary', () => {
  const outsider = () => person('person@second.qiro.test');
  const refusal = (answer: BearerAnswer) => [answer.status, problemDetailsSchema.safeParse(answer.body).data?.code, problemDetailsSchema.safeParse(answer.body).data?.errors?.[0]?.pointer];
  const direct = (from: { token: string }, userId: string) => call('POST', '/v1/chat/conversations', from.token, { type: 'direct', userId });

  // A chat socket and a desktop stream of the person, each read up to its answer to a ping sent
  // after the request: whatever the request made the service send them has arrived by then.
  async function everythingThatReached(who: { token: string }, request: () => Promise<BearerAnswer>) {
    const chat = chatSocket(who.token);
    await new Promise((done) => chat.socket.once('open', done));
    const desktop = await stream(who.token, 'desktop-stream');
    const answer = await request();
    chat.socket.send(JSON.stringify({ event: 'ping' }));
    desktop.socket.send(JSON.stringify({ type: 'ping', schemaVersion: 1, nonce: 'after' }));
    await expect.poll(() => [chat.frames.some((frame) => frame.event === 'pong'), desktop.frames.some((frame) => frame.type === 'pong')]).toEqual([true, true]);
    chat.socket.close();
    desktop.socket.close();
    const conversations = (await call('GET', '/v1/chat/conversations', who.token)).body as { items: unknown[] };
    return {
      answer,
      reached: {
        chatFrames: chat.frames.filter((frame) => frame.event !== 'pong'),
        notifications: desktop.events(),
        alerts: await alerts(who),
        conversations: conversations.items,
      },
    };
  }

  test.each([
    ['a direct conversation', (id: string) => direct(leila(), id), '/userId'],
    ['a group of them', (id: string) => call('POST', '/v1/chat/conversations', leila().token, { type: 'group', name: 'گروه مرزی', memberIds: [omid().id, id] }), '/memberIds/1'],
    ['adding them to a group', async (id: string) => call('POST', `/v1/chat/conversations/${(await group('گروه افزودن', leila(), [omid().id])).id}/members`, leila().token, { userId: id }), '/userId'],
    ['mentioning them', async (id: string) => call('POST', `/v1/chat/conversations/${(await group('گروه اشاره', leila(), [omid().id])).id}/messages`, leila().token, { content: mention({ id }, 'بیرونی') }), '/content'],
    ['ringing them', async (id: string) => {
      const conversation = await direct(leila(), id);
      return conversation.status === 201 ? call('POST', `/v1/chat/conversations/${(conversation.body as { id: string }).id}/live-room`, leila().token) : conversation;
    }, '/userId'],
  ] as const)('%s of the other organisation is refused as mail refuses them, and nothing reaches them', async (_what, attempt, pointer) => {
    const { answer, reached } = await everythingThatReached(outsider(), () => attempt(outsider().id));
    expect(refusal(answer)).toEqual([400, 'VALIDATION_FAILED', pointer]);
    expect(reached).toEqual({ chatFrames: [], notifications: [], alerts: [], conversations: [] });
  });

  test('presence stays within each organisation, even for a person who tried to reach across', async () => {
    // Refused or not, the attempt must not let presence through.
    await direct(leila(), outsider().id);
    const there = chatSocket(outsider().token);
    await new Promise((done) => there.socket.once('open', done));
    const here = chatSocket(leila().token);
    await new Promise((done) => here.socket.once('open', done));
    const colleague = chatSocket(omid().token);
    await new Promise((done) => colleague.socket.once('open', done));
    await expect.poll(() => here.presenceOf(omid().id), { timeout: 10_000 }).toBe('online');
    // A heartbeat repeats each person's presence to whoever may see it; the pong comes after.
    for (const { socket } of [there, here]) socket.send(JSON.stringify({ event: 'ping' }));
    await expect.poll(() => [there, here].map(({ frames }) => frames.some((frame) => frame.event === 'pong'))).toEqual([true, true]);
    expect(here.presenceOf(outsider().id)).toBeUndefined();
    expect(there.frames.filter((frame) => frame.event === 'presenceUpdate')).toEqual([]);
    for (const { socket } of [there, here, colleague]) socket.close();
  });
});
