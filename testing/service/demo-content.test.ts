// The demo organisation as its first visitor finds it: a mail that says it carries a file
// carries it, and its reader can download it.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { mailDetailSchema, mailPageSchema } from '../../web/app/mail/mail-contracts.ts';
import { bearerCall } from './bearer-call.ts';
import { DEMO_AGENDA, seedDemoContent } from './demo-content.ts';
import { startTestService, type TestService } from './server.ts';

let service: TestService;

beforeAll(async () => {
  service = await startTestService();
  await seedDemoContent(service);
});
afterAll(async () => {
  await service?.close();
});

test('the weekly meeting mail carries the agenda it speaks of', async () => {
  const demo = service.users.find((user) => user.email === 'demo@demo.qiro.test')!;
  const token = service.sessions.open(demo.id).accessToken;
  const read = async (path: string) => (await bearerCall(service.origin, 'GET', path, token)).body;
  const inbox = mailPageSchema.parse(await read('/v1/mail/messages?mailbox=inbox&limit=20'));
  const meeting = inbox.items.find((item) => item.subject === 'برنامهٔ جلسهٔ هفتگی')!;
  const { attachments } = mailDetailSchema.parse(await read(`/v1/mail/messages/${meeting.id}`));
  expect(attachments.map((attachment) => [attachment.fileName, attachment.mimeType])).toEqual([['دستور جلسه.txt', 'text/plain']]);
  const { url } = (await read(`/v1/mail/attachments/${attachments[0]!.id}/url`)) as { url: string };
  expect(await (await fetch(url)).text()).toBe(DEMO_AGENDA);
});
