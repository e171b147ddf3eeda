// The test service's mail: blind copies known to the sender alone, mailboxes and flags per
// person, attachments only for those who got them, and the stored key.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { mailDetailSchema, mailPageSchema, messageViewsPageSchema } from '../../web/app/mail/mail-contracts.ts';
import { problemDetailsSchema } from '../../web/app/contracts/problem-details.ts';
import { mailTestUsers } from './areas/mail-test-people.ts';
import { bearerCall } from './bearer-call.ts';
import { startTestService, type TestService } from './server.ts';

let service: TestService;
const people = mailTestUsers('mail-test-password-1');
const tokens: Record<'sender' | 'reader' | 'blind' | 'outsider', string> = { sender: '', reader: '', blind: '', outsider: '' };

beforeAll(async () => {
  service = await startTestService({ users: people.users });
  const outsider = people.users.find((user) => user.email.endsWith('@second.qiro.test'))!;
  tokens.sender = service.sessions.open(people.sender.id).accessToken;
  tokens.reader = service.sessions.open(people.reader.id).accessToken;
  tokens.blind = service.sessions.open(people.blindReader.id).accessToken;
  tokens.outsider = service.sessions.open(outsider.id).accessToken;
});
afterAll(async () => {
  await service?.close();
});

const call = (method: string, path: string, token: string, body?: unknown) => bearerCall(service.origin, method, path, token, body);

async function upload(token: string, name: string, content: string) {
  const form = new FormData();
  form.append('file', new File([content], name, { type: 'application/pdf' }));
  const response = await fetch(`${service.origin}/v1/mail/attachments`, { method: 'POST', headers: { Authorization: `Bearer ${token}` }, body: form });
  return ((await response.json()) as { id: string }).id;
}

async function sendFromSender(change: Record<string, unknown> = {}) {
  const answer = await call('POST', '/v1/mail/messages', tokens.sender, {
    subject: 'گزارش',
    body: '<p>متن <b>گزارش</b></p>',
    to: [people.reader.id],
    cc: [],
    bcc: [people.blindReader.id],
    attachmentIds: [],
    ...change,
  });
  expect(answer.status).toBe(201);
  return (answer.body as { id: string }).id;
}

const list = async (token: string, query: string) => mailPageSchema.parse((await call('GET', `/v1/mail/messages?limit=20&${query}`, token)).body);
const detail = async (token: string, id: string) => mailDetailSchema.parse((await call('GET', `/v1/mail/messages/${id}`, token)).body);
const codeOf = (answer: { body: unknown }) => problemDetailsSchema.parse(answer.body).code;

describe('mail service', () => {
  test('a blind copy is delivered but named to the sender alone, in the detail, the count and the views', async () => {
    const id = await sendFromSender();
    const [forSender, forReader, forBlind] = await Promise.all([detail(tokens.sender, id), detail(tokens.reader, id), detail(tokens.blind, id)]);
    expect(forSender.recipients.map((recipient) => [recipient.userId, recipient.recipientType])).toEqual([
      [people.reader.id, 'to'],
      [people.blindReader.id, 'bcc'],
    ]);
    for (const seen of [forReader, forBlind]) {
      expect(seen.recipients.map((recipient) => recipient.userId)).toEqual([people.reader.id]);
      expect(seen.recipientCount).toBe(1);
    }
    expect(forSender.recipientCount).toBe(2);
    expect((await list(tokens.blind, 'mailbox=inbox')).items.map((item) => item.id)).toContain(id);

    const viewers = async (token: string) =>
      messageViewsPageSchema.parse((await call('GET', `/v1/mail/messages/${id}/views?limit=100`, token)).body).items.map((view) => view.user?.id);
    expect(new Set(await viewers(tokens.sender))).toEqual(new Set([people.sender.id, people.reader.id, people.blindReader.id]));
    expect(new Set(await viewers(tokens.reader))).toEqual(new Set([people.sender.id, people.reader.id]));
  });

  test('flags are each person’s own; the trash and the archive move only that person’s copy', async () => {
    const id = await sendFromSender({ subject: 'پرچم' });
    const unreadBefore = ((await call('GET', '/v1/mail/messages/counts', tokens.reader)).body as { unread: number }).unread;
    const changed = await call('PATCH', `/v1/mail/messages/${id}/state`, tokens.reader, { read: true, bookmarked: true });
    expect(changed.body).toEqual({ read: true, bookmarked: true, archived: false, deleted: false, silent: false });
    expect(((await call('GET', '/v1/mail/messages/counts', tokens.reader)).body as { unread: number }).unread).toBe(unreadBefore - 1);
    expect((await detail(tokens.blind, id)).bookmarked).toBe(false);

    expect((await call('DELETE', `/v1/mail/messages/${id}`, tokens.reader)).status).toBe(204);
    const ids = async (token: string, mailbox: string) => (await list(token, `mailbox=${mailbox}`)).items.map((item) => item.id);
    expect([(await ids(tokens.reader, 'inbox')).includes(id), (await ids(tokens.reader, 'deleted')).includes(id), (await ids(tokens.blind, 'inbox')).includes(id)]).toEqual([false, true, true]);
    await call('PATCH', `/v1/mail/messages/${id}/state`, tokens.reader, { archived: true });
    expect([(await ids(tokens.reader, 'deleted')).includes(id), (await ids(tokens.reader, 'archived')).includes(id)]).toEqual([false, true]);
  });

  test('filters and cursors page through a mailbox', async () => {
    for (let index = 0; index < 3; index += 1) await sendFromSender({ subject: `صفحه ${index}`, bcc: [] });
    const first = mailPageSchema.parse((await call('GET', '/v1/mail/messages?mailbox=inbox&limit=2&search=%D8%B5%D9%81%D8%AD%D9%87', tokens.reader)).body);
    expect(first.pageInfo.hasMore).toBe(true);
    const second = mailPageSchema.parse(
      (await call('GET', `/v1/mail/messages?mailbox=inbox&limit=2&search=%D8%B5%D9%81%D8%AD%D9%87&cursor=${first.pageInfo.nextCursor}`, tokens.reader)).body,
    );
    expect([...first.items, ...second.items].map((item) => item.subject)).toEqual(['صفحه 2', 'صفحه 1', 'صفحه 0']);
    expect(second.pageInfo).toEqual({ nextCursor: null, hasMore: false });
    expect((await list(tokens.reader, `mailbox=inbox&senderIds=${people.reader.id}`)).items).toEqual([]);
    expect(codeOf(await call('GET', '/v1/mail/messages?mailbox=inbox&limit=2&cursor=bm90LWFuLW9mZnNldA', tokens.reader))).toBe('VALIDATION_FAILED');
  });

  test('an attachment is fetched by those who sent or got it, through a download address', async () => {
    const attachmentId = await upload(tokens.sender, 'گزارش.pdf', '%PDF-1.4 test');
    await sendFromSender({ attachmentIds: [attachmentId] });
    const address = await call('GET', `/v1/mail/attachments/${attachmentId}/url`, tokens.blind);
    const file = await fetch((address.body as { url: string }).url);
    expect([file.status, await file.text(), file.headers.get('content-disposition')]).toEqual([
      200,
      '%PDF-1.4 test',
      `attachment; filename*=UTF-8''${encodeURIComponent('گزارش.pdf')}`,
    ]);
    expect(codeOf(await call('GET', `/v1/mail/attachments/${attachmentId}/url`, tokens.outsider))).toBe('NOT_FOUND');
    const someoneElses = await upload(tokens.reader, 'x.pdf', '%PDF');
    expect(codeOf(await call('POST', '/v1/mail/messages', tokens.sender, { subject: '', body: '', to: [people.reader.id], cc: [], bcc: [], attachmentIds: [someoneElses] }))).toBe('VALIDATION_FAILED');
  });

  test('mail stays inside the organisation and with the people it names', async () => {
    const id = await sendFromSender({ bcc: [] });
    const outsiderId = people.users.find((user) => user.email.endsWith('@second.qiro.test'))!.id;
    expect(codeOf(await call('GET', `/v1/mail/messages/${id}`, tokens.blind))).toBe('NOT_FOUND');
    expect(codeOf(await call('GET', `/v1/mail/messages/${id}`, tokens.outsider))).toBe('NOT_FOUND');
    expect(codeOf(await call('PATCH', `/v1/mail/messages/${id}/state`, tokens.blind, { read: true }))).toBe('NOT_FOUND');
    expect(codeOf(await call('POST', '/v1/mail/messages', tokens.sender, { subject: '', body: '', to: [outsiderId], cc: [], bcc: [], attachmentIds: [] }))).toBe('VALIDATION_FAILED');
  });

  test('the encryption key is stored, read and deleted per person', async () => {
    const key = btoa(String.fromCharCode(...new Uint8Array(32).fill(3)));
    expect((await call('PUT', '/v1/me/encryption-key', tokens.reader, { encryptionPublicKey: key })).body).toEqual({ encryptionPublicKey: key });
    expect([(await call('GET', '/v1/me/encryption-key', tokens.reader)).body, (await call('GET', '/v1/me/encryption-key', tokens.blind)).body]).toEqual([
      { encryptionPublicKey: key },
      { encryptionPublicKey: null },
    ]);
    expect((await call('DELETE', '/v1/me/encryption-key', tokens.reader)).status).toBe(204);
    expect((await call('GET', '/v1/me/encryption-key', tokens.reader)).body).toEqual({ encryptionPublicKey: null });
  });
});
