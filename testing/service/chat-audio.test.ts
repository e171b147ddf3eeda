// The attachment record route the players retry through, and the seeded sounds they play.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { chatAttachmentRecordSchema } from '../../web/app/contracts/chat.ts';
import { problemDetailsSchema } from '../../web/app/contracts/problem-details.ts';
import { seedSoundMessage } from './areas/chat-audio-seed.ts';
import { bearerCall } from './bearer-call.ts';
import { startTestService, type TestService } from './server.ts';

let service: TestService;
const people: { id: string; token: string }[] = [];

beforeAll(async () => {
  service = await startTestService();
  for (const user of service.users.slice(0, 3)) people.push({ id: user.id, token: service.sessions.open(user.id).accessToken });
});
afterAll(async () => {
  await service?.close();
});

const call = (path: string, token: string) => bearerCall(service.origin, 'GET', path, token);

describe('chat attachment records', () => {
  test('a member reads a sent attachment with a working address; others and unsent uploads get 404', async () => {
    const [sender, member, outsider] = people as [(typeof people)[0], (typeof people)[0], (typeof people)[0]];
    const group = service.chat.store.createGroup(sender.id, { type: 'group', name: 'صدا', memberIds: [member.id] });
    const { message, attachment } = seedSoundMessage(service.chat, service.origin, group.id, sender.id, { category: 'voice', fileName: 'voice.wav', seconds: 2, expiredAddress: true });
    const carried = message.attachments[0]!;
    expect((await fetch(String(carried.url))).status).toBe(404);

    const reply = await call(`/v1/chat/attachments/${attachment.id}`, member.token);
    expect(reply.status).toBe(200);
    const record = chatAttachmentRecordSchema.parse(reply.body);
    expect([record.id, record.category, record.durationMs, record.url.startsWith(service.origin)]).toEqual([attachment.id, 'voice', 2000, true]);
    const file = await fetch(record.url);
    const bytes = Buffer.from(await file.arrayBuffer());
    expect([file.status, file.headers.get('content-type'), bytes.subarray(0, 4).toString('ascii'), bytes.length]).toEqual([200, 'audio/wav', 'RIFF', 44 + 2 * 8_000 * 2]);
    expect(Buffer.from(record.waveform ?? '', 'base64')).toHaveLength(64);

    const unsent = service.chat.attachments.adopt(sender.id, { fileName: 'draft.wav', mimeType: 'audio/wav', bytes: Buffer.from('x') }, service.origin);
    for (const [path, token] of [
      [`/v1/chat/attachments/${attachment.id}`, outsider.token],
      [`/v1/chat/attachments/${unsent.id}`, sender.token],
      ['/v1/chat/attachments/no-such-id', member.token],
    ] as const) {
      const refused = await call(path, token);
      expect([refused.status, problemDetailsSchema.parse(refused.body).code]).toEqual([404, 'NOT_FOUND']);
    }
  });

  test('an attachment of a deleted message is no longer read', async () => {
    const [sender, member] = people as [(typeof people)[0], (typeof people)[0]];
    const group = service.chat.store.createGroup(sender.id, { type: 'group', name: 'حذف', memberIds: [member.id] });
    const { message, attachment } = seedSoundMessage(service.chat, service.origin, group.id, sender.id, { category: 'audio', fileName: 'song.wav', seconds: 1 });
    expect((await call(`/v1/chat/attachments/${attachment.id}`, member.token)).status).toBe(200);
    service.chat.store.deleteMessage(message.id, sender.id);
    expect((await call(`/v1/chat/attachments/${attachment.id}`, member.token)).status).toBe(404);
  });
});
