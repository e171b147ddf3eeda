// The test service's calls: who may join, read, decline and lower hands, and when a room ends.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { WebSocket } from 'ws';
import { liveRoomJoinSchema, liveRoomReadSchema } from '../../web/app/calls/contracts.ts';
import { chatConversationSchema } from '../../web/app/contracts/chat.ts';
import { chatServerFrameSchema, chatSocketProtocols, type ChatServerFrame } from '../../web/app/contracts/chat-socket.ts';
import { problemDetailsSchema } from '../../web/app/contracts/problem-details.ts';
import { callServiceOf, DEFAULT_MEDIA_LAPSE_SECONDS, TEST_MEDIA_PATH } from './areas/calls.ts';
import { CHAT_SOCKET_PATH } from './areas/chat-socket.ts';
import { startTestService, type TestService } from './server.ts';

let service: TestService;
let admin: { id: string; token: string };
let member: { id: string; token: string };
let outsider: { id: string; token: string };

beforeAll(async () => {
  service = await startTestService();
  const [first, second, third] = service.users;
  const open = (id: string) => ({ id, token: service.sessions.open(id).accessToken });
  [admin, member, outsider] = [open(first!.id), open(second!.id), open(third!.id)];
});
afterAll(async () => {
  await service?.close();
});

async function call(method: string, path: string, token: string, body?: unknown) {
  const response = await fetch(`${service.origin}${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return { status: response.status, body: text ? (JSON.parse(text) as unknown) : undefined };
}

const code = (reply: { body: unknown }) => problemDetailsSchema.parse(reply.body).code;

async function group() {
  const created = await call('POST', '/v1/chat/conversations', admin.token, { type: 'group', name: 'گروه', memberIds: [member.id] });
  return chatConversationSchema.parse(created.body);
}

describe('calls of the test service', () => {
  test('members start and join one room; a ring is declined once; the last leave ends the room', async () => {
    const conversation = await group();
    const livePath = `/v1/chat/conversations/${conversation.id}/live-room`;
    expect(liveRoomReadSchema.parse((await call('GET', livePath, admin.token)).body)).toBeNull();
    expect(code(await call('POST', livePath, outsider.token))).toBe('NOT_FOUND');

    const started = liveRoomJoinSchema.parse((await call('POST', livePath, admin.token)).body);
    expect(started.liveRoom).toMatchObject({ startedBy: admin.id, participantIds: [admin.id] });
    const roomPath = `/v1/chat/live-rooms/${started.liveRoom.id}`;
    expect((await call('DELETE', `${roomPath}/rings/me`, admin.token)).status).toBe(404);
    expect((await call('DELETE', `${roomPath}/rings/me`, member.token)).status).toBe(204);
    expect((await call('DELETE', `${roomPath}/rings/me`, member.token)).status).toBe(404);

    const joined = liveRoomJoinSchema.parse((await call('POST', livePath, member.token)).body);
    expect(joined.liveRoom.id).toBe(started.liveRoom.id);
    expect(joined.credential).not.toBe(started.credential);
    expect(liveRoomReadSchema.parse((await call('GET', livePath, member.token)).body)?.participantIds).toEqual([admin.id, member.id]);

    expect(code(await call('POST', `${roomPath}/hands/lower`, member.token, { userId: admin.id }))).toBe('FORBIDDEN');
    expect(code(await call('POST', `${roomPath}/hands/lower`, outsider.token, { userId: member.id }))).toBe('NOT_FOUND');
    expect(code(await call('POST', `${roomPath}/hands/lower`, admin.token, { userId: outsider.id }))).toBe('NOT_FOUND');
    expect((await call('POST', `${roomPath}/hands/lower`, admin.token, { userId: member.id })).status).toBe(204);

    expect((await call('DELETE', `${roomPath}/participants/me`, member.token)).status).toBe(204);
    expect((await call('DELETE', `${roomPath}/participants/me`, member.token)).status).toBe(404);
    expect((await call('DELETE', `${roomPath}/participants/me`, admin.token)).status).toBe(204);
    expect(liveRoomReadSchema.parse((await call('GET', livePath, admin.token)).body)).toBeNull();
    expect((await call('GET', TEST_MEDIA_PATH, started.credential)).status).toBe(401);
  });

  test('the media stand-in answers only a credential of a participant, and shows what each reported', async () => {
    const conversation = await group();
    const join = async (token: string) => liveRoomJoinSchema.parse((await call('POST', `/v1/chat/conversations/${conversation.id}/live-room`, token)).body);
    const [first, second] = [await join(admin.token), await join(member.token)];
    expect((await call('GET', TEST_MEDIA_PATH, admin.token)).status).toBe(401);
    const camera = { sid: 'a:camera:1', source: 'camera', muted: false };
    expect((await call('PUT', TEST_MEDIA_PATH, first.credential, { session: 's1', publications: [{ ...camera, source: 'hologram' }] })).status).toBe(400);
    expect((await call('PUT', TEST_MEDIA_PATH, first.credential, { session: 's1', publications: [camera] })).status).toBe(204);
    expect((await call('GET', TEST_MEDIA_PATH, second.credential)).body).toEqual({
      identity: member.id,
      participants: [{ identity: admin.id, session: 's1', publications: [camera], attributes: {} }],
      data: [],
      signals: [],
      cursor: 0,
    });
  });

  test('the media stand-in passes a signal to its addressee only, who must be in the media room', async () => {
    const conversation = await group();
    const join = async (token: string) => liveRoomJoinSchema.parse((await call('POST', `/v1/chat/conversations/${conversation.id}/live-room`, token)).body);
    const [first, second] = [await join(admin.token), await join(member.token)];
    const state = { session: 's', publications: [] };
    expect((await call('PUT', TEST_MEDIA_PATH, first.credential, state)).status).toBe(204);
    expect((await call('POST', `${TEST_MEDIA_PATH}/signal`, first.credential, { to: member.id, payload: '{}' })).status).toBe(404);
    expect((await call('PUT', TEST_MEDIA_PATH, second.credential, state)).status).toBe(204);
    expect((await call('POST', `${TEST_MEDIA_PATH}/signal`, first.credential, { to: member.id, payload: '{"offer":1}' })).status).toBe(204);
    const read = async (credential: string) => (await call('GET', `${TEST_MEDIA_PATH}?after=0`, credential)).body as { data: unknown[]; signals: unknown[] };
    expect(await read(second.credential)).toMatchObject({ data: [], signals: [{ sender: admin.id, payload: '{"offer":1}' }] });
    expect(await read(first.credential)).toMatchObject({ data: [], signals: [] });
  });

  test('the media stand-in passes data messages to the others and keeps attributes, which a moderator may clear', async () => {
    const conversation = await group();
    const join = async (token: string) => liveRoomJoinSchema.parse((await call('POST', `/v1/chat/conversations/${conversation.id}/live-room`, token)).body);
    const [first, second] = [await join(admin.token), await join(member.token)];
    const media = { session: 's', publications: [] };
    expect((await call('PUT', TEST_MEDIA_PATH, second.credential, { ...media, attributes: { hand: '1700000000000' } })).status).toBe(204);
    expect((await call('PUT', TEST_MEDIA_PATH, first.credential, media)).status).toBe(204);
    expect((await call('POST', `${TEST_MEDIA_PATH}/data`, second.credential, { topic: 'emote', payload: 'not base64!' })).status).toBe(400);
    const payload = Buffer.from('{"v":1,"emoji":"🔥"}').toString('base64');
    expect((await call('POST', `${TEST_MEDIA_PATH}/data`, second.credential, { topic: 'emote', payload })).status).toBe(204);

    const seen = (await call('GET', `${TEST_MEDIA_PATH}?after=0`, first.credential)).body as { participants: { identity: string; attributes: Record<string, string> }[]; data: unknown[]; cursor: number };
    expect(seen.data).toEqual([{ seq: 1, sender: member.id, topic: 'emote', payload }]);
    expect(seen.cursor).toBe(1);
    expect(seen.participants.find((participant) => participant.identity === member.id)?.attributes).toEqual({ hand: '1700000000000' });
    // The sender does not hear its own message; a first read starts at the end.
    expect(((await call('GET', `${TEST_MEDIA_PATH}?after=0`, second.credential)).body as { data: unknown[] }).data).toEqual([]);
    expect(((await call('GET', TEST_MEDIA_PATH, first.credential)).body as { data: unknown[] }).data).toEqual([]);

    const roomPath = `/v1/chat/live-rooms/${first.liveRoom.id}`;
    expect((await call('POST', `${roomPath}/hands/lower`, admin.token, { userId: member.id })).status).toBe(204);
    const after = (await call('GET', TEST_MEDIA_PATH, first.credential)).body as { participants: { identity: string; attributes: Record<string, string> }[] };
    expect(after.participants.find((participant) => participant.identity === member.id)?.attributes).toEqual({ hand: '' });
  });

  describe('a participant who never sends a leave', () => {
    const LAPSE_SECONDS = 2;
    beforeAll(() => {
      callServiceOf(service.chat).mediaLapseSeconds = LAPSE_SECONDS;
    });
    afterAll(() => {
      callServiceOf(service.chat).mediaLapseSeconds = DEFAULT_MEDIA_LAPSE_SECONDS;
    });

    // The member's chat socket, and every call frame it receives.
    async function callFramesOf(token: string) {
      const frames: ChatServerFrame[] = [];
      const socket = new WebSocket(`${service.origin.replace('http', 'ws')}${CHAT_SOCKET_PATH}`, chatSocketProtocols(token));
      socket.on('message', (data) => frames.push(chatServerFrameSchema.parse(JSON.parse(String(data)))));
      await new Promise((resolve) => socket.once('open', resolve));
      return { frames, close: () => socket.terminate() };
    }

    test('is dropped once their media room stops reaching the service, while one who keeps it stays', async () => {
      const conversation = await group();
      const livePath = `/v1/chat/conversations/${conversation.id}/live-room`;
      const join = async (token: string) => liveRoomJoinSchema.parse((await call('POST', livePath, token)).body);
      const [first, second] = [await join(admin.token), await join(member.token)];
      const present = async (credential: string) => (await call('PUT', TEST_MEDIA_PATH, credential, { session: 's', publications: [] })).status;
      expect(await present(first.credential)).toBe(204);
      expect(await present(second.credential)).toBe(204);
      // The admin's room keeps polling; the member's goes silent, as a closed tab's does.
      let polling = true;
      const keeping = (async () => {
        while (polling) {
          await call('GET', TEST_MEDIA_PATH, first.credential);
          await new Promise((resolve) => setTimeout(resolve, 200));
        }
      })();
      const participants = async () => liveRoomReadSchema.parse((await call('GET', livePath, admin.token)).body)?.participantIds;
      await expect.poll(participants, { timeout: 20_000, interval: 250 }).toEqual([admin.id]);
      expect((await call('GET', TEST_MEDIA_PATH, second.credential)).status).toBe(401);
      expect((await call('DELETE', `/v1/chat/live-rooms/${first.liveRoom.id}/participants/me`, member.token)).status).toBe(404);
      polling = false;
      await keeping;
      // Nobody left in the media room: the call ends.
      await expect.poll(participants, { timeout: 20_000, interval: 250 }).toBeUndefined();
      expect((await call('GET', TEST_MEDIA_PATH, first.credential)).status).toBe(401);
    });

    test("a caller whose media room never connects is dropped, the callee's ring is cancelled and the call ends", async () => {
      const conversation = await group();
      const socket = await callFramesOf(member.token);
      try {
        const started = liveRoomJoinSchema.parse((await call('POST', `/v1/chat/conversations/${conversation.id}/live-room`, admin.token)).body);
        const ofRoom = () => socket.frames.filter((frame) => 'data' in frame && (frame.data as { liveRoomId?: string }).liveRoomId === started.liveRoom.id);
        await expect.poll(() => ofRoom().map((frame) => frame.event), { timeout: 20_000, interval: 250 }).toEqual(['ringStarted', 'liveRoomParticipantLeft', 'ringCancelled', 'liveRoomEnded']);
        expect(ofRoom()[1]).toMatchObject({ data: { userId: admin.id } });
        expect(ofRoom()[2]).toMatchObject({ data: { reason: 'cancelled' } });
        expect(liveRoomReadSchema.parse((await call('GET', `/v1/chat/conversations/${conversation.id}/live-room`, member.token)).body)).toBeNull();
      } finally {
        socket.close();
      }
    });
  });
});
