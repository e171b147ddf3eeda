// Mail bodies that weigh much in real browsers against the test service: one made of a hundred
// thousand picture tags that never close goes from one person to another, is listed, opened and
// shown; one over the bound is refused with a clear text on the compose page and by the service
// with its code. What the first costs is printed by `npm run -w testing bench:mail-bodies`.
import { describe, expect, test, vi } from 'vitest';
import { composeMessages as compose } from '../../web/app/mail/compose/messages.ts';
import { MAIL_BODY_MAX_BYTES } from '../../web/app/mail/mail-contracts.ts';
import { mailTestUsers } from '../service/areas/mail-test-people.ts';
import type { DemoUser } from '../service/demo.ts';
import { addressTo } from './harness/mail-compose-page.ts';
import { signedInPeople } from './harness/signed-in-people.ts';

const PASSWORD = 'heavy-body-e2e-5';
const people = mailTestUsers(PASSWORD);
const { sender, reader } = people;
const LONG_DOCUMENT = `${'گزارش کار این هفته در بخش فناوری با جزئیات کامل. '.repeat(5)}\n`.repeat(1_300);

const run = signedInPeople(people.users, [sender, reader], PASSWORD);
const { open, call } = run;
vi.setConfig({ testTimeout: 240_000, hookTimeout: 120_000 });

const inboxSubjects = async (who: DemoUser) =>
  ((await call(who, 'GET', '/v1/mail/messages?mailbox=inbox&limit=50')).body as { items: { subject: string | null }[] }).items.map((item) => item.subject);

describe('heavy mail bodies', () => {
  test('a body of a hundred thousand open picture tags is sent, listed, opened and shown', async () => {
    const body = `<p>سلام، برنامه هفته پیوست است.</p>${'<img '.repeat(100_000)}`;
    expect(body.length).toBeLessThan(MAIL_BODY_MAX_BYTES);
    const sent = await call(sender, 'POST', '/v1/mail/messages', { subject: 'برنامه سنگین', body, to: [reader.id], cc: [], bcc: [], attachmentIds: [] });
    expect(sent.status).toBe(201);

    const page = await open(reader, '/panel/messages');
    const card = page.getByTestId('mail-card').filter({ hasText: 'برنامه سنگین' });
    await card.waitFor();
    expect(await card.textContent()).toContain('سلام، برنامه هفته پیوست است.');
    await card.click();
    await page.getByTestId('mail-body').getByText('سلام، برنامه هفته پیوست است.').waitFor();
    expect(await page.getByTestId('mail-body').locator('img').count()).toBe(0);
    await page.close();
  });

  test('a body over the bound is refused by the compose page with a clear text, and by the service with its code', async () => {
    const page = await open(sender, '/panel/compose');
    await page.getByLabel(compose.subject, { exact: true }).fill('متن بسیار بلند');
    await addressTo(page, reader.fullName!);
    const editor = page.getByRole('textbox', { name: /ناحیه ویرایش متن/ }).first();
    await editor.click();
    // Pasted as a person pastes a long document: 1,300 paragraphs of Persian, some 570 KB as sent.
    await editor.evaluate((target, text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      target.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, LONG_DOCUMENT);
    await expect.poll(() => editor.locator('p').count(), { timeout: 30_000 }).toBeGreaterThanOrEqual(1_300);
    await page.getByRole('button', { name: compose.send, exact: true }).click();
    await page.getByText(compose.bodyTooLarge(MAIL_BODY_MAX_BYTES / 1024)).waitFor();
    expect(await page.getByText(compose.sent).count()).toBe(0);
    await page.close();

    const refused = await call(sender, 'POST', '/v1/mail/messages', { subject: 'متن بسیار بلند', body: `<p>${LONG_DOCUMENT}</p>`, to: [reader.id], cc: [], bcc: [], attachmentIds: [] });
    expect(refused).toMatchObject({ status: 413, body: { code: 'PAYLOAD_TOO_LARGE' } });
    expect(await inboxSubjects(reader)).not.toContain('متن بسیار بلند');
  });
});
