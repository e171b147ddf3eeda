// Prints what a mail body of 100,000 picture tags that never close costs beside a plain body of
// the same size, from the service's reading of it to the recipient's open: the send, the
// recipient's inbox page, the open in a real browser until the body shows, and the scanner alone.
// Run: npm run -w testing bench:mail-bodies (after the web build)
import { performance } from 'node:perf_hooks';
import { pictureIdsOf } from '../../web/app/editor/stored-pictures.ts';
import { mailBodyBytes } from '../../web/app/mail/mail-contracts.ts';
import { htmlPlainText } from '../../web/app/rich-text/html-scan.ts';
import { launchBrowser } from '../e2e/harness/browser.ts';
import { setUpServerAndSignIn } from '../e2e/harness/sign-in.ts';
import { WEB_DIST } from '../e2e/harness/static-site.ts';
import { mailTestUsers } from '../service/areas/mail-test-people.ts';
import { bearerCall } from '../service/bearer-call.ts';
import { startTestService } from '../service/server.ts';

const ROUNDS = 5;
const LEAD = '<p>سلام، برنامه هفته پیوست است.</p>';
const hostile = `${LEAD}${'<img '.repeat(100_000)}`;
// As many bytes as the other, in paragraphs of Persian text.
const plainParagraph = '<p>متن ساده یک نامه معمولی.</p>';
const plain = `${LEAD}${plainParagraph.repeat(Math.floor((mailBodyBytes(hostile) - mailBodyBytes(LEAD)) / mailBodyBytes(plainParagraph)))}`;
const bodies = { 'open picture tags': hostile, 'plain paragraphs': plain };

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;
const ms = (value: number) => `${value.toFixed(1)} ms`;
async function timed(work: () => Promise<unknown> | unknown): Promise<number> {
  const started = performance.now();
  await work();
  return performance.now() - started;
}

const PASSWORD = 'bench-mail-bodies-5';
const people = mailTestUsers(PASSWORD);
const service = await startTestService({ webRoot: WEB_DIST, users: people.users });
const browser = await launchBrowser();
try {
  const page = await browser.context.newPage();
  await setUpServerAndSignIn(page, service.origin, { email: people.reader.email, password: PASSWORD });
  const as = (who: { id: string }) => service.sessions.open(who.id).accessToken;
  console.log(`bodies of ${mailBodyBytes(hostile)} and ${mailBodyBytes(plain)} bytes, median of ${ROUNDS} rounds`);
  for (const [name, body] of Object.entries(bodies)) {
    const scan = median(await Promise.all(Array.from({ length: ROUNDS }, () => timed(() => [pictureIdsOf(body), htmlPlainText(body)]))));
    const sends: number[] = [];
    const lists: number[] = [];
    const opens: number[] = [];
    for (let round = 0; round < ROUNDS; round++) {
      const subject = `${name} ${round}`;
      let status = 0;
      sends.push(
        await timed(async () => {
          ({ status } = await bearerCall(service.origin, 'POST', '/v1/mail/messages', as(people.sender), { subject, body, to: [people.reader.id], cc: [], bcc: [], attachmentIds: [] }));
        }),
      );
      if (status !== 201) throw new Error(`the send of ${name} was answered ${status}`);
      lists.push(await timed(() => bearerCall(service.origin, 'GET', '/v1/mail/messages?mailbox=inbox&limit=20', as(people.reader))));
      await page.goto(`${service.origin}/panel/messages`);
      const card = page.getByTestId('mail-card').filter({ hasText: subject });
      await card.waitFor();
      opens.push(
        await timed(async () => {
          await card.click();
          await page.getByTestId('mail-body').getByText('سلام، برنامه هفته پیوست است.').waitFor();
        }),
      );
    }
    console.log(`${name}: scan ${ms(scan)}, send ${ms(median(sends))}, inbox page ${ms(median(lists))}, open until shown ${ms(median(opens))}`);
  }
} finally {
  await browser.close();
  await service.close();
}
