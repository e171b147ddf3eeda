// Drafts with versions and the organisation's templates through plain HTTP as the client sends them.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { problemDetailsSchema } from '../../../web/app/contracts/problem-details.ts';
import { templatePageSchema, templateSchema } from '../../../web/app/editor/editor-endpoints.ts';
import { draftRecordSchema } from '../../../web/app/mail/compose/draft-contracts.ts';
import { mailDetailSchema, mailPageSchema } from '../../../web/app/mail/mail-contracts.ts';
import { startTestService, type TestService } from '../server.ts';
import { mailTestUsers } from './mail-test-people.ts';

const people = mailTestUsers('drafts-password-3');
let service: TestService;

beforeAll(async () => {
  service = await startTestService({ users: people.users });
});
afterAll(() => service?.close());

async function call(who: { id: string }, method: string, path: string, body?: unknown) {
  const token = service.sessions.open(who.id).accessToken;
  const headers = { Authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) };
  const response = await fetch(`${service.origin}${path}`, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  return { status: response.status, body: response.status === 204 ? null : ((await response.json()) as unknown) };
}

const draftBody = (subject: string) => ({ subject, body: '<p>متن</p>', to: [people.reader.id], cc: [], bcc: [], tags: ['کار'], attachmentIds: [] });
const codeOf = (body: unknown) => problemDetailsSchema.parse(body).code;

describe('drafts', () => {
  test('each update raises the version; a stale one is refused with the stored version and changes nothing', async () => {
    const created = draftRecordSchema.parse((await call(people.sender, 'POST', '/v1/mail/drafts', draftBody('یک'))).body);
    expect(created.version).toBe(1);
    const updated = draftRecordSchema.parse((await call(people.sender, 'PATCH', `/v1/mail/drafts/${created.id}`, { ...draftBody('دو'), version: 1 })).body);
    expect(updated.version).toBe(2);

    const stale = await call(people.sender, 'PATCH', `/v1/mail/drafts/${created.id}`, { ...draftBody('سه'), version: 1 });
    expect(stale.status).toBe(409);
    expect(problemDetailsSchema.parse(stale.body)).toMatchObject({ code: 'VERSION_CONFLICT', currentVersion: 2 });

    const detail = mailDetailSchema.parse((await call(people.sender, 'GET', `/v1/mail/messages/${created.id}`)).body);
    expect(detail).toMatchObject({ status: 'draft', subject: 'دو', version: 2, recipients: [{ userId: people.reader.id, recipientType: 'to' }] });
    const drafts = mailPageSchema.parse((await call(people.sender, 'GET', '/v1/mail/messages?mailbox=draft&limit=20')).body);
    expect(drafts.items.map((item) => item.id)).toContain(created.id);
  });

  test('a draft is its owner’s alone, and sending it takes it out of the draft mailbox', async () => {
    const created = draftRecordSchema.parse((await call(people.sender, 'POST', '/v1/mail/drafts', draftBody('ارسالی'))).body);
    expect((await call(people.reader, 'PATCH', `/v1/mail/drafts/${created.id}`, { ...draftBody('x'), version: 1 })).status).toBe(404);
    expect((await call(people.reader, 'GET', `/v1/mail/messages/${created.id}`)).status).toBe(404);
    expect((await call(people.reader, 'POST', '/v1/mail/messages', { ...draftBody('x'), draftId: created.id })).status).toBe(404);

    expect((await call(people.sender, 'POST', '/v1/mail/messages', { ...draftBody('ارسالی'), draftId: created.id })).status).toBe(201);
    const drafts = mailPageSchema.parse((await call(people.sender, 'GET', '/v1/mail/messages?mailbox=draft&limit=20')).body);
    expect(drafts.items.map((item) => item.id)).not.toContain(created.id);
    const inbox = mailPageSchema.parse((await call(people.reader, 'GET', '/v1/mail/messages?mailbox=inbox&limit=20')).body);
    expect(inbox.items.map((item) => item.subject)).toContain('ارسالی');
  });
});

describe('templates', () => {
  const template = { title: 'دعوت', category: null, description: null, content: '<p>سلام</p>' };

  test('every colleague reads what the administrator writes; a non-administrator’s writes are refused', async () => {
    const created = templateSchema.parse((await call(people.sender, 'POST', '/v1/templates', template)).body);
    const listed = templatePageSchema.parse((await call(people.reader, 'GET', '/v1/templates?limit=100')).body);
    expect(listed.items).toContainEqual(created);

    const refusals = await Promise.all([
      call(people.reader, 'POST', '/v1/templates', template),
      call(people.reader, 'PATCH', `/v1/templates/${created.id}`, { ...template, title: 'تغییر' }),
      call(people.reader, 'DELETE', `/v1/templates/${created.id}`),
    ]);
    expect(refusals.map(({ status, body }) => [status, codeOf(body)])).toEqual(Array(3).fill([403, 'FORBIDDEN']));
    const after = templatePageSchema.parse((await call(people.reader, 'GET', '/v1/templates?limit=100')).body);
    expect(after.items.find((item) => item.id === created.id)).toEqual(created);

    expect((await call(people.sender, 'DELETE', `/v1/templates/${created.id}`)).status).toBe(204);
    expect((await call(people.sender, 'DELETE', `/v1/templates/${created.id}`)).status).toBe(404);
  });

  test('a blank title is refused', async () => {
    const answer = await call(people.sender, 'POST', '/v1/templates', { ...template, title: '  ' });
    expect(codeOf(answer.body)).toBe('VALIDATION_FAILED');
  });
});
