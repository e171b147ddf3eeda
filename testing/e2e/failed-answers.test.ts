// Answers that arrive broken — cut off, a portal's HTML page, nothing, null, another shape, a 500,
// or far too large — or never arrive, for the chat list, one conversation, a drive folder, the
// mail list and one mail: each screen says it could not load, why (a lost connection only when
// nothing answered), and offers a retry that brings the real content, instead of looking empty.
// And one corrupted stored value lets the page start clean instead of bouncing between two
// addresses.
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test, vi } from 'vitest';
import { chatListMessages, chatPageMessages } from '../../web/app/chat/messages.ts';
import { driveMessages } from '../../web/app/drive/messages.ts';
import { kitMessages } from '../../web/app/kit/messages.ts';
import { mailMessages } from '../../web/app/mail/messages.ts';
import { TENANT_DOMAIN_KEY } from '../../web/app/runtime/tenant-domain.ts';
import { bearerCall } from '../service/bearer-call.ts';
import { breakReads, forgetSavedAnswers, WHY_IT_FAILED, type BrokenAnswer } from './harness/broken-answers.ts';
import { setUpServerAndSignIn, submitPasswordForm } from './harness/sign-in.ts';
import { webAppRun } from './harness/web-app-run.ts';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });
const SLOW = { timeout: 30_000 };
const run = webAppRun();
let page: Page;
const ids = { conversation: '', mail: '' };

const me = () => run.service.users[0]!;
const other = () => run.service.users.find((user) => user.email === 'leila@demo.qiro.test')!;
const token = (who: { id: string }) => run.service.sessions.open(who.id).accessToken;

beforeAll(async () => {
  const store = run.service.chat.store;
  ids.conversation = store.createGroup(me().id, { type: 'group', name: 'گروه آزمون خطا', memberIds: [other().id] }).id;
  store.send(ids.conversation, other().id, { content: '<p>پیامی که باید دیده شود</p>' });
  const folder = await bearerCall(run.service.origin, 'POST', '/v1/drive/folders', token(me()), { parentId: null, name: 'پوشه دیده‌شدنی' });
  expect(folder.status).toBe(201);
  const sent = await bearerCall(run.service.origin, 'POST', '/v1/mail/messages', token(me()), {
    subject: 'نامه دیده‌شدنی', body: '<p>متن نامه دیده‌شدنی</p>', to: [me().id], cc: [], bcc: [], attachmentIds: [],
  });
  expect(sent.status).toBeLessThan(300);
  // The reader's own copy, as the inbox lists it.
  const inbox = await bearerCall(run.service.origin, 'GET', '/v1/mail/messages?mailbox=inbox&limit=20', token(me()));
  ids.mail = (inbox.body as { items: { id: string; subject: string }[] }).items.find((item) => item.subject === 'نامه دیده‌شدنی')!.id;
  page = await run.openPage();
  await setUpServerAndSignIn(page, run.service.origin, me());
});

type Kind = Exclude<BrokenAnswer, '9 MiB'>;
const KINDS: Kind[] = ['cut off', 'an HTML page', 'empty', 'null', 'another shape', 'a 500', '64 MiB', 'no answer'];
const breakNext = (kind: Kind, path: string) => breakReads(run.service.faults, kind, path);

const forgetSaved = () => forgetSavedAnswers(page, run.service.origin);

interface Screen {
  name: string;
  path: () => string;
  address: () => string;
  title: string;
  region: (page: Page) => ReturnType<Page['locator']>;
  // What the screen shows once the real answer comes.
  content: string;
  open?: (page: Page) => Promise<void>;
}

const SCREENS: Screen[] = [
  {
    name: 'the chat list',
    path: () => '/v1/chat/conversations',
    address: () => '/panel/chat',
    title: chatListMessages.listFailed,
    region: (page) => page.locator('[data-slot="conversation-list"]'),
    content: 'گروه آزمون خطا',
  },
  {
    name: 'a conversation',
    path: () => `/v1/chat/conversations/${ids.conversation}/messages`,
    address: () => `/panel/chat/${ids.conversation}`,
    title: chatPageMessages.messagesFailed,
    region: (page) => page.locator('[data-slot="conversation-view"]:visible'),
    content: 'پیامی که باید دیده شود',
  },
  {
    name: 'a drive folder',
    path: () => '/v1/drive/nodes',
    address: () => '/panel/files',
    title: driveMessages.listFailed,
    region: (page) => page.getByTestId('drive-listing'),
    content: 'پوشه دیده‌شدنی',
  },
  {
    name: 'the mail list',
    path: () => '/v1/mail/messages',
    address: () => '/panel/messages',
    title: mailMessages.listFailed,
    region: (page) => page.locator('body'),
    content: 'نامه دیده‌شدنی',
  },
  {
    name: 'one mail',
    path: () => `/v1/mail/messages/${ids.mail}`,
    address: () => '/panel/messages',
    title: mailMessages.messageFailed,
    region: (page) => page.locator('body'),
    content: 'متن نامه دیده‌شدنی',
    open: async (page) => page.getByTestId('mail-card').filter({ hasText: 'نامه دیده‌شدنی' }).click(),
  },
];

// Nothing answering reads the same on every screen: one of them shows it.
const shownOn = (kind: Kind, screen: Screen) => kind !== 'no answer' || screen.name === 'the mail list';
const CASES = SCREENS.flatMap((screen) => KINDS.filter((kind) => shownOn(kind, screen)).map((kind) => [screen.name, kind, screen] as const));

describe('a broken answer is told apart from an empty one', () => {
  test.each(CASES)('%s, %s: the error state says why, with a retry that loads', async (_name, kind, screen) => {
    await forgetSaved();
    run.service.faults.clear();
    if (screen.open) {
      await page.goto(`${run.service.origin}${screen.address()}`);
      breakNext(kind, screen.path());
      await screen.open(page);
    } else {
      breakNext(kind, screen.path());
      await page.goto(`${run.service.origin}${screen.address()}`);
    }
    const failed = page.locator('[data-slot="load-failed"]', { hasText: screen.title });
    await failed.waitFor(SLOW);
    expect(await failed.textContent()).toContain(WHY_IT_FAILED[kind]);
    run.service.faults.clear();
    await failed.getByRole('button', { name: kitMessages.loadFailedRetry }).click();
    await screen.region(page).getByText(screen.content).first().waitFor(SLOW);
    await failed.waitFor({ state: 'detached' });
  });
});

describe('a corrupted stored value', () => {
  test('the tenant domain that does not parse is dropped and the page settles on the server setup, from where the person goes on', async () => {
    await page.goto(`${run.service.origin}/panel/chat`);
    await page.locator('[data-slot="conversation-list"]').waitFor(SLOW);
    await page.evaluate((key) => localStorage.setItem(key, '{not json'), TENANT_DOMAIN_KEY);
    let navigations = 0;
    const count = (frame: unknown) => frame === page.mainFrame() && (navigations += 1);
    page.on('framenavigated', count);
    await page.reload();
    await page.getByRole('heading', { name: 'اتصال به سرور' }).waitFor(SLOW);
    const settled = navigations;
    // Still there after the page has had every chance to move on.
    await page.getByLabel('آدرس میزبان').fill('demo.qiro.test');
    expect(navigations).toBe(settled);
    expect(navigations).toBeLessThanOrEqual(3);
    page.off('framenavigated', count);
    expect(await page.evaluate((key) => localStorage.getItem(key), TENANT_DOMAIN_KEY)).toBeNull();
    await page.getByRole('button', { name: 'بررسی و ورود' }).click();
    // The kept session may carry the person on, or the password form asks for it again.
    const form = page.getByRole('textbox', { name: 'نام کاربری' });
    await Promise.race([page.waitForURL(/\/panel\/chat$/, SLOW), form.waitFor(SLOW)]);
    if (await form.isVisible()) await submitPasswordForm(page, me());
    await page.locator('[data-slot="conversation-list"]').getByText('گروه آزمون خطا').waitFor(SLOW);
  });

  test('no page threw', () => {
    expect(run.pageErrors).toEqual([]);
  });
});
