// The test service's chat: roles, cursors, duplicates and the socket, read with the app's contracts.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { WebSocket } from 'ws';
import { chatConversationSchema, chatMessageSchema, messagePageSchema } from '../../web/app/contracts/chat.ts';
import { chatServerFrameSchema, chatSocketProtocols, type ChatServerFrame } from '../../web/app/contracts/chat-socket.ts';
import { problemDetailsSchema } from '../../web/app/contracts/problem-details.ts';
import { CHAT_SOCKET_PATH } from './areas/chat-socket.ts';
import { bearerCall } from './bearer-call.ts';
import { startTestService, type TestService } from './server.ts';

let service: TestService;
let admin: { id: string; token: string };
let member: { id: string; token: string };

beforeAll(async () => {
  service = await startTestService();
  const [first, second] = service.users;
  admin = { id: first!.id, token: service.sessions.open(first!.id).accessToken };
  member = { id: second!.id, token: service.sessions.open(second!.id).accessToken };
});
afterAll(async () => {
  await service?.close();
});

const call = (method: string, path: string, token: string, body?: unknown) => bearerCall(service.origin, method, path, token, body);

async function group() {
  const created = await call('POST', '/v1/chat/conversations', admin.token, { type: 'group', name: 'گروه', memberIds: [member.id] });
  return chatConversationSchema.parse(created.body);
}

const send = async (conversationId: string, content: string, id?: string) =>
  chatMessageSchema.parse((await call('POST', `/v1/chat/conversations/${conversationId}/messages`, admin.token, { content, ...(id ? { id } : {}) })).body);

describe('chat service', () => {
  test('a member may not do what only an administrator may', async () => {
    const conversation = await group();
    const message = await send(conversation.id, 'سلام');
    const refusals = [
      await call('PUT', `/v1/chat/conversations/${conversation.id}/pins/${message.id}`, member.token),
      await call('PATCH', `/v1/chat/conversations/${conversation.id}`, member.token, { name: 'نو' }),
      await call('PATCH', `/v1/chat/messages/${message.id}`, member.token, { content: 'دیگر' }),
      await call('DELETE', `/v1/chat/conversations/${conversation.id}`, member.token),
    ];
    expect(refusals.map((refusal) => problemDetailsSchema.parse(refusal.body).code)).toEqual(['FORBIDDEN', 'FORBIDDEN', 'FORBIDDEN', 'FORBIDDEN']);
    expect((await call('PUT', `/v1/chat/conversations/${conversation.id}/pins/${message.id}`, admin.token)).status).toBe(204);
  });

  test('a repeated client id is a conflict that names the id; the message exists once', async () => {
    const conversation = await group();
    const id = '01890a5d-ac96-774b-bcce-b302099a8057';
    await send(conversation.id, 'یک', id);
    const again = await call('POST', `/v1/chat/conversations/${conversation.id}/messages`, admin.token, { id, content: 'یک' });
    expect(again.status).toBe(409);
    expect(problemDetailsSchema.parse(again.body).errors?.[0]?.pointer).toBe('/id');
    expect(service.chat.store.messageLog(conversation.id).map((message) => message.id)).toEqual([id]);
  });

  test('pages run newest first, before and after a cursor', async () => {
    const conversation = await group();
    const sent = [];
    for (let index = 0; index < 5; index += 1) sent.push(await send(conversation.id, `پیام ${index}`));
    const page = (query: string) =>
      call('GET', `/v1/chat/conversations/${conversation.id}/messages?${query}`, member.token).then((result) => messagePageSchema.parse(result.body));
    const tail = await page('limit=2');
    expect(tail.items.map((message) => message.content)).toEqual(['پیام 4', 'پیام 3']);
    expect(tail.pageInfo).toEqual({ nextCursor: sent[3]!.id, hasMore: true });
    const older = await page(`limit=2&cursor=${sent[3]!.id}&direction=before`);
    expect(older.items.map((message) => message.content)).toEqual(['پیام 2', 'پیام 1']);
    const newer = await page(`limit=2&cursor=${sent[1]!.id}&direction=after`);
    expect(newer.items.map((message) => message.content)).toEqual(['پیام 3', 'پیام 2']);
    expect(newer.pageInfo.hasMore).toBe(true);
    const around = await page(`limit=3&around=${sent[2]!.id}`);
    expect(around.items.map((message) => message.content)).toEqual(['پیام 3', 'پیام 2', 'پیام 1']);
  });

  test('the socket delivers checked frames, and replays what a person missed', async () => {
    const conversation = await group();
    const frames: ChatServerFrame[] = [];
    const socket = new WebSocket(`${service.origin.replace('http', 'ws')}${CHAT_SOCKET_PATH}`, chatSocketProtocols(member.token));
    socket.on('message', (data) => frames.push(chatServerFrameSchema.parse(JSON.parse(String(data)))));
    await new Promise((resolve) => socket.once('open', resolve));
    socket.send(JSON.stringify({ event: 'ping' }));
    await send(conversation.id, 'زنده');
    await expect.poll(() => frames.map((frame) => frame.event)).toEqual(expect.arrayContaining(['pong', 'newMessage']));

    socket.terminate();
    await expect.poll(() => service.chat.socket.connectionCount(member.id)).toBe(0);
    await send(conversation.id, 'از دست رفته');
    expect(service.chat.socket.replayMissed(member.id)).toBe(1);
    const refused = new WebSocket(`${service.origin.replace('http', 'ws')}${CHAT_SOCKET_PATH}`, chatSocketProtocols('not-a-token'));
    await new Promise((resolve) => refused.once('error', resolve));
  });
});
