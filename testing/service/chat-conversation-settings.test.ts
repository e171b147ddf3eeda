// Who may change a group or channel at the test service: its name and flag, its members and its
// avatar; system administrators administer every channel they are in.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { avatarAnswerSchema, chatConversationSchema, conversationPageSchema, memberPageSchema } from '../../web/app/contracts/chat.ts';
import { problemDetailsSchema } from '../../web/app/contracts/problem-details.ts';
import { bearerCall } from './bearer-call.ts';
import { demoUsers } from './demo.ts';
import { startTestService, type TestService } from './server.ts';

let service: TestService;
const people = {} as Record<'owner' | 'curator' | 'plain', { id: string; token: string }>;

beforeAll(async () => {
  // Chat stays within an organisation: the three are colleagues of demo.qiro.test.
  const [owner, curator, , plain] = demoUsers();
  service = await startTestService({ users: [owner!, { ...curator!, role: 'admin', mustChangePassword: false }, plain!] });
  (['owner', 'curator', 'plain'] as const).forEach((name, index) => {
    const user = service.users[index]!;
    people[name] = { id: user.id, token: service.sessions.open(user.id).accessToken };
  });
});
afterAll(async () => {
  await service?.close();
});

const call = (method: string, path: string, who: keyof typeof people, body?: unknown) => bearerCall(service.origin, method, path, people[who].token, body);
const code = (reply: { body: unknown }) => problemDetailsSchema.parse(reply.body).code;

async function conversation(type: 'group' | 'channel', creator: keyof typeof people = 'owner') {
  const others = Object.values(people).filter((person) => person.id !== people[creator].id).map((person) => person.id);
  return chatConversationSchema.parse((await call('POST', '/v1/chat/conversations', creator, { type, name: 'تیم', memberIds: others })).body);
}

function avatarForm(type = 'image/png', size = 32): FormData {
  const data = new FormData();
  data.append('file', new Blob([new Uint8Array(size)], { type }), 'avatar.png');
  return data;
}

const listed = async (id: string) =>
  conversationPageSchema.parse((await call('GET', '/v1/chat/conversations?limit=100', 'owner')).body).items.find((item) => item.id === id);
const memberIds = async (id: string) => memberPageSchema.parse((await call('GET', `/v1/chat/conversations/${id}/members?limit=100`, 'owner')).body).items.map((member) => member.userId);

describe('conversation settings at the test service', () => {
  test('a plain member is refused every change, and nothing changes', async () => {
    const group = await conversation('group');
    const path = `/v1/chat/conversations/${group.id}`;
    const refusals = [
      await call('PATCH', path, 'plain', { description: 'نو' }),
      await call('DELETE', `${path}/members/${people.curator.id}`, 'plain'),
      await call('PUT', `${path}/avatar`, 'plain', avatarForm()),
      await call('DELETE', `${path}/avatar`, 'plain'),
    ];
    expect(refusals.map((reply) => [reply.status, code(reply)])).toEqual(Array(4).fill([403, 'FORBIDDEN']));
    expect(await memberIds(group.id)).toContain(people.curator.id);
    expect(await listed(group.id)).toMatchObject({ description: null, avatarUrl: null });
  });

  test('a system administrator who is a plain member of a channel administers it and sets its flag', async () => {
    const channel = await conversation('channel');
    const path = `/v1/chat/conversations/${channel.id}`;
    const updated = chatConversationSchema.parse((await call('PATCH', path, 'curator', { name: 'اخبار', isOfficial: true })).body);
    expect([updated.name, updated.isOfficial]).toEqual(['اخبار', true]);
    expect((await call('DELETE', `${path}/members/${people.plain.id}`, 'curator')).status).toBe(204);
    expect((await call('POST', `${path}/members`, 'curator', { userId: people.plain.id })).status).toBe(204);
    expect(code(await call('POST', `${path}/members`, 'curator', { userId: people.plain.id }))).toBe('CONFLICT');
    expect(code(await call('PATCH', path, 'plain', { name: 'دیگر' }))).toBe('FORBIDDEN');
  });

  test('only a system administrator sets the official flag, and only on a channel', async () => {
    const group = await conversation('group', 'plain');
    expect(code(await call('PATCH', `/v1/chat/conversations/${group.id}`, 'plain', { isOfficial: true }))).toBe('FORBIDDEN');
    expect(code(await call('PATCH', `/v1/chat/conversations/${group.id}`, 'curator', { isOfficial: true }))).toBe('FORBIDDEN');
    expect(chatConversationSchema.parse((await call('PATCH', `/v1/chat/conversations/${group.id}`, 'plain', { description: 'تنها' })).body).isOfficial).toBe(false);
  });

  test('an avatar is uploaded as the field "file", served, replaced and removed', async () => {
    const group = await conversation('group');
    const path = `/v1/chat/conversations/${group.id}/avatar`;
    const first = avatarAnswerSchema.parse((await call('PUT', path, 'owner', avatarForm())).body).avatarUrl!;
    expect((await fetch(first)).headers.get('content-type')).toBe('image/png');
    const second = avatarAnswerSchema.parse((await call('PUT', path, 'owner', avatarForm('image/jpeg'))).body).avatarUrl!;
    expect([(await fetch(first)).status, (await fetch(second)).status]).toEqual([404, 200]);
    expect((await call('DELETE', path, 'owner')).status).toBe(204);
    expect((await fetch(second)).status).toBe(404);
    expect(await listed(group.id)).toMatchObject({ avatarUrl: null });
  });

  test.each([
    ['a file that is not an image', avatarForm('application/pdf'), 'UNPROCESSABLE'],
    ['a picture over 10 MiB', avatarForm('image/png', 10 * 1024 * 1024 + 1), 'PAYLOAD_TOO_LARGE'],
    ['a form without the file', new FormData(), 'VALIDATION_FAILED'],
  ])('an avatar upload of %s is refused', async (_case, body, expected) => {
    const group = await conversation('group');
    expect(code(await call('PUT', `/v1/chat/conversations/${group.id}/avatar`, 'owner', body))).toBe(expected);
  });
});
