// The directory and the profile's service side, through plain HTTP as the client sends it.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { directoryUserPageSchema, groupMemberPageSchema, groupPageSchema } from '../../../web/app/contracts/people.ts';
import { avatarUploadTicketSchema, integrationSettingsSchema } from '../../../web/app/contracts/profile.ts';
import { problemDetailsSchema } from '../../../web/app/contracts/problem-details.ts';
import { signInEveryone } from '../bearer-call.ts';
import { startTestService, type TestService } from '../server.ts';
import { DIRECTORY_COLLEAGUES } from './people.ts';

let service: TestService;
let tokens: Record<string, string>;

beforeAll(async () => {
  service = await startTestService();
  tokens = await signInEveryone(service);
});
afterAll(() => service?.close());

const DEMO = 'demo@demo.qiro.test';
const SECOND = 'person@second.qiro.test';

function call(who: string, path: string, init: RequestInit = {}) {
  const headers = { Authorization: `Bearer ${tokens[who]}`, ...(init.body ? { 'Content-Type': 'application/json' } : {}), ...init.headers };
  return fetch(`${service.origin}${path}`, { ...init, headers });
}

const problemCode = async (response: Response) => problemDetailsSchema.parse(await response.json()).code;

describe('directory', () => {
  test('lists the organisation’s people in pages of at most 100, and nobody of another organisation', async () => {
    const first = directoryUserPageSchema.parse(await (await call(DEMO, '/v1/users?page=1&limit=100')).json());
    const third = directoryUserPageSchema.parse(await (await call(DEMO, '/v1/users?page=3&limit=100')).json());
    const signIns = service.users.filter((user) => user.email.endsWith('@demo.qiro.test')).length;
    const total = DIRECTORY_COLLEAGUES + signIns;
    expect([first.items.length, third.items.length, first.pageInfo.total]).toEqual([100, total - 200, total]);
    const second = directoryUserPageSchema.parse(await (await call(SECOND, '/v1/users')).json());
    expect(second.items.map((user) => user.fullName)).toEqual(['کاربر سازمان دوم']);
    expect((await call(DEMO, '/v1/users?limit=101')).status).toBe(400);
    expect((await fetch(`${service.origin}/v1/users`)).status).toBe(401);
  });

  test('lists groups with their member counts and members; another organisation’s group is not found', async () => {
    const groups = groupPageSchema.parse(await (await call(DEMO, '/v1/groups')).json());
    const [technical] = groups.items;
    expect(technical?.memberCount).toBe(120);
    const members = groupMemberPageSchema.parse(await (await call(DEMO, `/v1/groups/${technical!.id}/members?page=2&limit=100`)).json());
    expect(members.items).toHaveLength(20);
    expect(await problemCode(await call(SECOND, `/v1/groups/${technical!.id}/members`))).toBe('NOT_FOUND');
  });
});

describe('avatars', () => {
  async function upload(who: string, bytes: Uint8Array<ArrayBuffer>, type = 'image/webp') {
    const answer = await call(who, '/v1/avatars/uploads', { method: 'POST', body: JSON.stringify({ contentType: type, contentLength: bytes.length }) });
    const ticket = avatarUploadTicketSchema.parse(await answer.json());
    const sent = await fetch(ticket.uploadUrl, { method: ticket.method, headers: ticket.headers, body: bytes });
    return { ticket, sent };
  }

  test('a ticket takes one file, which is then served at its public address', async () => {
    const bytes = new Uint8Array([1, 2, 3, 4]);
    const { ticket, sent } = await upload(DEMO, bytes);
    expect(sent.status).toBe(200);
    const served = await fetch(ticket.publicUrl);
    expect([served.headers.get('content-type'), new Uint8Array(await served.arrayBuffer())]).toEqual(['image/webp', bytes]);
    const again = await fetch(ticket.uploadUrl, { method: 'PUT', headers: ticket.headers, body: bytes });
    expect(again.status).toBe(403);
  });

  test.each([
    ['an SVG file', { contentType: 'image/svg+xml', contentLength: 10 }],
    ['a file over 5 MiB', { contentType: 'image/png', contentLength: 5 * 1024 * 1024 + 1 }],
  ])('refuses a ticket for %s', async (_name, body) => {
    const answer = await call(DEMO, '/v1/avatars/uploads', { method: 'POST', body: JSON.stringify(body) });
    expect(await problemCode(answer)).toBe('VALIDATION_FAILED');
  });

  test('only the uploader may delete a picture', async () => {
    const { ticket } = await upload(DEMO, new Uint8Array([9]));
    const address = encodeURIComponent(ticket.publicUrl);
    expect(await problemCode(await call(SECOND, `/v1/avatars?url=${address}`, { method: 'DELETE' }))).toBe('FORBIDDEN');
    expect((await call(DEMO, `/v1/avatars?url=${address}`, { method: 'DELETE' })).status).toBe(204);
    expect((await fetch(ticket.publicUrl)).status).toBe(404);
    expect(await problemCode(await call(DEMO, `/v1/avatars?url=${encodeURIComponent('https://elsewhere.test/a.png')}`, { method: 'DELETE' }))).toBe('NOT_FOUND');
  });

  test('group pictures are for administrators of the group’s organisation', async () => {
    const groups = groupPageSchema.parse(await (await call(DEMO, '/v1/groups')).json());
    const path = `/v1/avatars/groups/${groups.items[0]!.id}/uploads`;
    const body = JSON.stringify({ contentType: 'image/png', contentLength: 5 });
    expect((await call(DEMO, path, { method: 'POST', body })).status).toBe(200);
    expect(await problemCode(await call(SECOND, path, { method: 'POST', body }))).toBe('FORBIDDEN');
  });
});

test('integration settings are per person and read back as saved', async () => {
  const empty = integrationSettingsSchema.parse(await (await call(DEMO, '/v1/me/integrations')).json());
  expect(empty).toEqual({ quendorEnabled: false, quendorApiKey: null, quendorCollectionId: null });
  const saved = { quendorEnabled: true, quendorApiKey: 'key-1', quendorCollectionId: null };
  expect((await call(DEMO, '/v1/me/integrations', { method: 'PUT', body: JSON.stringify(saved) })).status).toBe(200);
  expect(await (await call(DEMO, '/v1/me/integrations')).json()).toEqual(saved);
  expect(await (await call(SECOND, '/v1/me/integrations')).json()).toEqual(empty);
});
