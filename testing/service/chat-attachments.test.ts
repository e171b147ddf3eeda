// The chat attachment store of the test service: the multipart upload under the size and type
// rules, who may remove an upload or send it, and the refusals the chat screens must handle.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { chatAttachmentRecordSchema, chatConversationSchema, chatMessageSchema } from '../../web/app/contracts/chat.ts';
import { directoryUserPageSchema } from '../../web/app/contracts/people.ts';
import { problemDetailsSchema } from '../../web/app/contracts/problem-details.ts';
import { bearerCall } from './bearer-call.ts';
import { startTestService, type TestService } from './server.ts';
import { moveServiceClock, PAST_ADDRESS_LIFETIME_MS } from './service-clock.ts';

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

function form(fields: Record<string, string>, file: Blob, name = 'a.webp'): FormData {
  const data = new FormData();
  data.append('file', file, name);
  for (const [key, value] of Object.entries(fields)) data.append(key, value);
  return data;
}

const upload = (token: string, fields: Record<string, string>, file: Blob, name?: string) => call('POST', '/v1/chat/attachments', token, form(fields, file, name));
const picture = () => new Blob([new Uint8Array(64)], { type: 'image/webp' });
const code = (reply: { body: unknown }) => problemDetailsSchema.parse(reply.body).code;

describe('chat attachments', () => {
  test('an upload keeps its metadata, is served, and goes with the message that names it, once', async () => {
    const reply = await upload(admin.token, { category: 'image', width: '640', height: '480', blurhash: 'LKO2', compressed: 'true', originalSizeBytes: '900' }, picture());
    expect(reply.status).toBe(201);
    const record = chatAttachmentRecordSchema.parse(reply.body);
    expect([record.fileName, record.category, record.width, record.height, record.blurhash, record.compressed, record.fileSize]).toEqual(['a.webp', 'image', 640, 480, 'LKO2', true, 64]);
    expect((await fetch(record.url)).status).toBe(200);

    const group = chatConversationSchema.parse((await call('POST', '/v1/chat/conversations', admin.token, { type: 'group', name: 'پیوست', memberIds: [member.id] })).body);
    const path = `/v1/chat/conversations/${group.id}/messages`;
    const sent = chatMessageSchema.parse((await call('POST', path, admin.token, { content: '<p></p>', attachmentIds: [record.id] })).body);
    expect(sent.attachments.map((attachment) => attachment.id)).toEqual([record.id]);
    expect(code(await call('POST', path, admin.token, { content: '<p></p>', attachmentIds: [record.id] }))).toBe('VALIDATION_FAILED');
    expect(code(await call('DELETE', `/v1/chat/attachments/${record.id}`, admin.token))).toBe('CONFLICT');
  });

  test.each([
    ['a picture over ten megabytes', { category: 'image' }, new Blob([new Uint8Array(10_000_001)], { type: 'image/png' }), 413, 'PAYLOAD_TOO_LARGE'],
    ['a document named an image', { category: 'image' }, new Blob(['x'], { type: 'application/zip' }), 422, 'UNPROCESSABLE'],
    ['an unknown category', { category: 'sticker' }, picture(), 400, 'VALIDATION_FAILED'],
    ['a width that is not a number', { category: 'image', width: 'wide' }, picture(), 400, 'VALIDATION_FAILED'],
    ['tags that are not an object', { category: 'audio', metadata: '[1]' }, new Blob(['x'], { type: 'audio/mpeg' }), 400, 'VALIDATION_FAILED'],
  ])('refuses %s', async (_name, fields, file, status, problem) => {
    const before = service.chat.attachments.count;
    const reply = await upload(admin.token, fields, file);
    expect([reply.status, code(reply)]).toEqual([status, problem]);
    expect(service.chat.attachments.count).toBe(before);
  });

  test.each([
    ['no range', undefined, 200, null, '0123456789'],
    ['a closed range', 'bytes=2-5', 206, 'bytes 2-5/10', '2345'],
    ['an open range', 'bytes=7-', 206, 'bytes 7-9/10', '789'],
    ['a suffix', 'bytes=-3', 206, 'bytes 7-9/10', '789'],
    ['an end past the file', 'bytes=8-99', 206, 'bytes 8-9/10', '89'],
    ['a start past the file', 'bytes=10-', 416, 'bytes */10', ''],
    ['an empty suffix', 'bytes=-0', 416, 'bytes */10', ''],
    ['a reversed range, ignored', 'bytes=5-2', 200, null, '0123456789'],
    ['several ranges, ignored', 'bytes=0-1,4-5', 200, null, '0123456789'],
  ])('the file address answers %s', async (_name, range, status, contentRange, body) => {
    const record = service.chat.attachments.adopt(admin.id, { fileName: 'digits.txt', mimeType: 'text/plain', bytes: Buffer.from('0123456789') }, service.origin);
    const reply = await fetch(service.chat.attachments.signedAddress(service.origin, record.id, admin.id), { headers: range ? { Range: range } : {} });
    expect([reply.status, reply.headers.get('content-range'), reply.headers.get('accept-ranges'), await reply.text()]).toEqual([status, contentRange, 'bytes', body]);
  });

  test('a file is served at an address signed for a member, for a while, and not once the member left or the message went', async () => {
    const outsider = service.users[2]!;
    const record = chatAttachmentRecordSchema.parse((await upload(admin.token, { category: 'file' }, new Blob(['minutes'], { type: 'text/plain' }), 'minutes.txt')).body);
    const group = chatConversationSchema.parse((await call('POST', '/v1/chat/conversations', admin.token, { type: 'group', name: 'صورت‌جلسه', memberIds: [member.id] })).body);
    const path = `/v1/chat/conversations/${group.id}/messages`;
    const sent = chatMessageSchema.parse((await call('POST', path, admin.token, { content: '<p></p>', attachmentIds: [record.id] })).body);
    const addressFor = async (token: string) => {
      const reply = await call('GET', `/v1/chat/attachments/${record.id}`, token);
      return reply.status === 200 ? chatAttachmentRecordSchema.parse(reply.body).url : code(reply);
    };
    const fetched = async (address: string) => {
      const reply = await fetch(address);
      return [reply.status, reply.status === 200 ? await reply.text() : null];
    };

    // The file's own address serves nobody; an address is made for a member, signed for them.
    expect(await fetched(`${service.origin}/storage/chat-attachments/${record.id}`)).toEqual([404, null]);
    const fresh = await addressFor(member.token);
    expect(await fetched(fresh)).toEqual([200, 'minutes']);
    const listed = (await call('GET', `${path}?limit=20`, member.token)).body as { items: { attachments: { url: string }[] }[] };
    expect(await fetched(listed.items[0]!.attachments[0]!.url)).toEqual([200, 'minutes']);
    expect(await fetched(fresh.replace(`/${member.id}/`, `/${outsider.id}/`))).toEqual([404, null]);
    expect(await fetched(fresh.replace(/\/(\d+)\/([\w-]+)$/, (_all, expires: string, signature: string) => `/${Number(expires) + 60_000}/${signature}`))).toEqual([404, null]);
    expect(await addressFor(service.sessions.open(outsider.id).accessToken)).toBe('NOT_FOUND');
    const restore = moveServiceClock(PAST_ADDRESS_LIFETIME_MS);
    try {
      expect(await fetched(fresh)).toEqual([410, null]);
    } finally {
      restore();
    }

    // A member who was removed is refused, also at an address made before.
    const beforeRemoval = await addressFor(member.token);
    await call('DELETE', `/v1/chat/conversations/${group.id}/members/${member.id}`, admin.token);
    expect(await addressFor(member.token)).toBe('NOT_FOUND');
    expect(await fetched(beforeRemoval)).toEqual([404, null]);

    // Once the message is deleted nobody gets the file.
    const beforeDeletion = await addressFor(admin.token);
    expect(await fetched(beforeDeletion)).toEqual([200, 'minutes']);
    expect((await call('DELETE', `/v1/chat/messages/${sent.id}`, admin.token)).status).toBe(204);
    expect(await addressFor(admin.token)).toBe('NOT_FOUND');
    expect(await fetched(beforeDeletion)).toEqual([404, null]);
  });

  test("another person's upload can be neither removed nor sent", async () => {
    const record = chatAttachmentRecordSchema.parse((await upload(admin.token, { category: 'file' }, new Blob(['x'], { type: 'text/plain' }), 'a.txt')).body);
    expect(code(await call('DELETE', `/v1/chat/attachments/${record.id}`, member.token))).toBe('FORBIDDEN');
    const direct = chatConversationSchema.parse((await call('POST', '/v1/chat/conversations', member.token, { type: 'direct', userId: admin.id })).body);
    expect(code(await call('POST', `/v1/chat/conversations/${direct.id}/messages`, member.token, { content: '<p>x</p>', attachmentIds: [record.id] }))).toBe('VALIDATION_FAILED');
    expect((await call('DELETE', `/v1/chat/attachments/${record.id}`, admin.token)).status).toBe(204);
  });

  test('a member may copy an attachment of a message they can read into the drive; others may not', async () => {
    const colleague = service.users.find((user) => user.email === 'leila@demo.qiro.test')!;
    const reader = { id: colleague.id, token: service.sessions.open(colleague.id).accessToken };
    const ticketFor = (id: string) => call('POST', `/v1/chat/attachments/${id}/transfer-tickets`, reader.token, {});
    const sendIn = async (memberIds: string[]) => {
      const record = chatAttachmentRecordSchema.parse((await upload(admin.token, { category: 'file' }, new Blob(['report'], { type: 'text/plain' }), 'report.txt')).body);
      expect(code(await ticketFor(record.id))).toBe('NOT_FOUND');
      const group = chatConversationSchema.parse((await call('POST', '/v1/chat/conversations', admin.token, { type: 'group', name: 'گزارش', memberIds })).body);
      await call('POST', `/v1/chat/conversations/${group.id}/messages`, admin.token, { content: '<p></p>', attachmentIds: [record.id] });
      return record.id;
    };
    expect(code(await ticketFor(await sendIn([member.id])))).toBe('NOT_FOUND');

    const ticket = await ticketFor(await sendIn([reader.id]));
    expect(ticket.status).toBe(201);
    const saved = await call('POST', '/v1/drive/transferred-files', reader.token, { files: [{ ticket: (ticket.body as { ticket: string }).ticket, name: 'گزارش.txt' }] });
    expect([saved.status, (saved.body as { items: { name: string; sizeBytes: number }[] }).items.map((node) => [node.name, node.sizeBytes])]).toEqual([201, [['گزارش.txt', 6]]]);
  });

  test('a forwarded message carries its files to the people of the conversation it went to', async () => {
    const third = service.users[3]!;
    const thirdToken = service.sessions.open(third.id).accessToken;
    const record = chatAttachmentRecordSchema.parse((await upload(member.token, { category: 'image', width: '8', height: '8' }, picture(), 'photo.webp')).body);
    const group = chatConversationSchema.parse((await call('POST', '/v1/chat/conversations', admin.token, { type: 'group', name: 'منبع', memberIds: [member.id] })).body);
    const source = chatMessageSchema.parse((await call('POST', `/v1/chat/conversations/${group.id}/messages`, member.token, { content: '<p>عکس</p>', attachmentIds: [record.id] })).body);
    const direct = chatConversationSchema.parse((await call('POST', '/v1/chat/conversations', admin.token, { type: 'direct', userId: third.id })).body);
    expect(code(await call('GET', `/v1/chat/attachments/${record.id}`, thirdToken))).toBe('NOT_FOUND');

    const reply = await call('POST', `/v1/chat/conversations/${direct.id}/forwarded-messages`, admin.token, { sourceIds: [source.id] });
    const [copy] = (reply.body as { items: unknown[] }).items.map((item) => chatMessageSchema.parse(item));
    expect([reply.status, copy!.forwardedFrom, copy!.attachments.map((attachment) => [attachment.id, attachment.fileName])]).toEqual([201, { messageId: source.id, senderId: member.id }, [[record.id, 'photo.webp']]]);
    const fresh = chatAttachmentRecordSchema.parse((await call('GET', `/v1/chat/attachments/${record.id}`, thirdToken)).body);
    expect(fresh.url).toContain(`/${third.id}/`);
    expect((await fetch(fresh.url)).status).toBe(200);
  });

  test('a video keeps the picture its composer sent, served to whoever may see the video', async () => {
    const video = new Blob([new Uint8Array(32)], { type: 'video/webm' });
    const data = form({ category: 'video', width: '64', height: '48' }, video, 'clip.webm');
    data.append('thumbnail', new Blob([new Uint8Array([0xff, 0xd8, 0xff, 0xd9])], { type: 'image/jpeg' }), 'thumbnail.jpg');
    const record = chatAttachmentRecordSchema.parse((await call('POST', '/v1/chat/attachments', admin.token, data)).body);
    expect(record.thumbnailUrl).toContain(`/${admin.id}/`);
    const group = chatConversationSchema.parse((await call('POST', '/v1/chat/conversations', admin.token, { type: 'group', name: 'ویدیو', memberIds: [member.id] })).body);
    await call('POST', `/v1/chat/conversations/${group.id}/messages`, admin.token, { content: '<p></p>', attachmentIds: [record.id] });
    const seen = chatAttachmentRecordSchema.parse((await call('GET', `/v1/chat/attachments/${record.id}`, member.token)).body);
    const thumbnail = await fetch(seen.thumbnailUrl!);
    expect([thumbnail.status, thumbnail.headers.get('content-type'), [...new Uint8Array(await thumbnail.arrayBuffer())]]).toEqual([200, 'image/jpeg', [0xff, 0xd8, 0xff, 0xd9]]);
    const outsider = service.sessions.open(service.users[3]!.id).accessToken;
    expect(code(await call('GET', `/v1/chat/attachments/${record.id}`, outsider))).toBe('NOT_FOUND');
    expect((await fetch(seen.thumbnailUrl!.replace(`/${member.id}/`, `/${service.users[3]!.id}/`))).status).toBe(404);

    // Without a picture, or with something else in its place, a video has none.
    const bare = chatAttachmentRecordSchema.parse((await upload(admin.token, { category: 'video' }, video, 'bare.webm')).body);
    const odd = form({ category: 'video' }, video, 'odd.webm');
    odd.append('thumbnail', new Blob(['<svg/>'], { type: 'text/html' }), 'x.html');
    const refused = chatAttachmentRecordSchema.parse((await call('POST', '/v1/chat/attachments', admin.token, odd)).body);
    expect([bare.thumbnailUrl, refused.thumbnailUrl]).toEqual([null, null]);
  });

  // A browser following the address saves the file; a picture, a player or a script reading it
  // gets it inline. The name is percent-encoded whole, so no name can end or add a header.
  test.each([
    ['a followed link', 'attachment', {}],
    ['a page navigation', 'attachment', { 'Sec-Fetch-Dest': 'document' }],
    ['a picture', 'inline', { 'Sec-Fetch-Dest': 'image' }],
    ['a player', 'inline', { 'Sec-Fetch-Dest': 'video' }],
  ])('%s gets the file as %s under its encoded name', async (_road, disposition, headers) => {
    const name = `گزارش "نهایی" (1)'\r\nSet-Cookie: x.txt`;
    const record = chatAttachmentRecordSchema.parse((await upload(admin.token, { category: 'file' }, new Blob(['body'], { type: 'text/plain' }), name)).body);
    const answer = await fetch(record.url, { headers });
    const header = answer.headers.get('content-disposition') ?? '';
    expect([answer.status, answer.headers.get('set-cookie'), header.split("''")[0]]).toEqual([200, null, `${disposition}; filename*=UTF-8`]);
    expect(header).toMatch(/^[\x21-\x7e ]+$/);
    expect(decodeURIComponent(header.split("''")[1]!)).toBe(name);
  });

  test('only a system administrator opens a channel; only its administrators write in it', async () => {
    expect(code(await call('POST', '/v1/chat/conversations', member.token, { type: 'channel', name: 'اخبار', memberIds: [] }))).toBe('FORBIDDEN');
    const channel = chatConversationSchema.parse((await call('POST', '/v1/chat/conversations', admin.token, { type: 'channel', name: 'اخبار', memberIds: [member.id] })).body);
    expect(code(await call('POST', `/v1/chat/conversations/${channel.id}/messages`, member.token, { content: '<p>x</p>' }))).toBe('FORBIDDEN');
  });

  test('the directory search keeps the people whose name holds the text', async () => {
    const reply = await call('GET', '/v1/users?page=1&limit=20&search=%D9%87%D9%85%DA%A9%D8%A7%D8%B1%20%DB%B1%DB%B2', admin.token);
    const names = directoryUserPageSchema.parse(reply.body).items.map((user) => user.fullName);
    expect(names.length).toBeGreaterThan(0);
    expect(names.every((name) => name?.includes('همکار ۱۲'))).toBe(true);
  });
});
