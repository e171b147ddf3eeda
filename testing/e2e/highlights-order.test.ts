// Highlights in real browsers against the test service: an administrator creates three for a
// group, drags the third to the top, and a member of that group sees the new order; a member
// cannot open the administration, and a page's script never reaches the viewer.
import { randomUUID } from 'node:crypto';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { highlightsMessages as text } from '../../web/app/highlights/messages.ts';
import { demoUsers, type DemoUser } from '../service/demo.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback, type LoopbackGuard } from './harness/loopback-guard.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { WEB_DIST } from './harness/static-site.ts';

const GROUP = 'واحد فناوری';
let service: TestService;
let admin: TestBrowser;
let member: TestBrowser;
let guards: LoopbackGuard[];
let adminPage: Page;
let memberPage: Page;
const errors: string[] = [];
vi.setConfig({ testTimeout: 120_000 });

beforeAll(async () => {
  const users = demoUsers();
  const person: DemoUser = { ...users[0]!, id: randomUUID(), email: 'member@demo.qiro.test', phone: '09120000009', fullName: 'عضو نمونه', role: 'user' };
  [service, admin, member] = await Promise.all([startTestService({ webRoot: WEB_DIST, users: [...users, person] }), launchBrowser(), launchBrowser()]);
  guards = await Promise.all([guardLoopback(admin.context), guardLoopback(member.context)]);
  [adminPage, memberPage] = await Promise.all([admin.context.newPage(), member.context.newPage()]);
  for (const page of [adminPage, memberPage]) page.on('pageerror', (error) => errors.push(error.message));
  await Promise.all([setUpServerAndSignIn(adminPage, service.origin, users[0]!), setUpServerAndSignIn(memberPage, service.origin, person)]);
});
afterAll(async () => {
  await Promise.all([admin?.close(), member?.close()]);
  await service?.close();
});

async function addHighlight(name: string, order: number) {
  await adminPage.getByRole('button', { name: text.addHighlight }).first().click();
  const dialog = adminPage.getByRole('dialog', { name: text.addTitle });
  await dialog.getByLabel(text.nameLabel).fill(name);
  await dialog.getByLabel(text.orderLabel).fill(String(order));
  await dialog.getByRole('checkbox', { name: GROUP }).or(dialog.getByText(GROUP, { exact: true })).first().click();
  await dialog.getByRole('button', { name: text.create }).click();
  await adminPage.getByText(text.created).last().waitFor();
  await dialog.waitFor({ state: 'hidden' });
}

// A request with the person's own token, as the page holds it.
function asPerson(page: Page, method: string, path: string, body?: unknown) {
  return page.evaluate(
    async ({ origin, method, path, body }) => {
      const session = Object.entries(localStorage).find(([key]) => key.startsWith('qiro-desk.session'))?.[1];
      const token = session ? (JSON.parse(session) as { access_token?: string }).access_token : undefined;
      const answer = await fetch(`${origin}${path}`, {
        method,
        headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
        ...(body === undefined ? {} : { body: JSON.stringify(body) }),
      });
      return { status: answer.status, body: answer.status === 200 ? await answer.json() : null };
    },
    { origin: service.origin, method, path, body },
  );
}

const rowNames = (page: Page) => page.locator('[data-row-id]').evaluateAll((rows) => rows.map((row) => row.querySelector('td .font-medium')?.textContent));
const sidebarNames = (page: Page) =>
  page.getByRole('group', { name: text.highlights }).getByRole('button').evaluateAll((buttons) => buttons.map((button) => button.textContent?.trim()));

test('an administrator drags the third highlight to the top and a member sees the new order', async () => {
  await adminPage.goto(`${service.origin}/account/highlights`);
  await adminPage.getByText(text.noHighlights).waitFor();
  await addHighlight('اول', 1);
  await addHighlight('دوم', 2);
  await addHighlight('سوم', 3);
  await expect.poll(() => rowNames(adminPage), { timeout: 15_000 }).toEqual(['اول', 'دوم', 'سوم']);

  await memberPage.goto(`${service.origin}/panel/highlights`);
  await expect.poll(() => sidebarNames(memberPage), { timeout: 15_000 }).toEqual(['اول', 'دوم', 'سوم']);

  const grip = adminPage.locator('[data-row-id]').nth(2).getByRole('button', { name: text.dragHandle });
  const target = adminPage.locator('[data-row-id]').nth(0);
  const from = (await grip.boundingBox())!;
  const to = (await target.boundingBox())!;
  await adminPage.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await adminPage.mouse.down();
  await adminPage.mouse.move(from.x + from.width / 2, from.y - 10, { steps: 5 });
  await adminPage.mouse.move(from.x + from.width / 2, to.y + 2, { steps: 15 });
  await adminPage.mouse.up();
  await adminPage.getByText(text.reordered).waitFor();
  await expect.poll(() => rowNames(adminPage), { timeout: 15_000 }).toEqual(['سوم', 'اول', 'دوم']);

  await memberPage.reload();
  await expect.poll(() => sidebarNames(memberPage), { timeout: 15_000 }).toEqual(['سوم', 'اول', 'دوم']);
});

test('a member is kept out of the administration, and the service refuses its requests', async () => {
  await memberPage.goto(`${service.origin}/account/highlights`);
  await memberPage.waitForURL(/\/404$/);
  expect(await asPerson(memberPage, 'GET', '/v1/admin/highlights')).toMatchObject({ status: 403 });
});

test('a page written with a script element is shown without it', async () => {
  await adminPage.goto(`${service.origin}/account/highlights`);
  await adminPage.locator('[data-row-id]').first().click();
  await adminPage.getByText(text.noPages).waitFor();
  await adminPage.getByRole('button', { name: text.addPage }).first().click();
  await adminPage.getByLabel(text.titleLabel).fill('راهنما');
  await adminPage.getByRole('button', { name: text.save }).click();
  await adminPage.getByText(text.contentRequired).waitFor();
  const editor = adminPage.getByRole('textbox', { name: /ناحیه ویرایش متن/ });
  await editor.click();
  await adminPage.keyboard.type('متن صفحه');
  await adminPage.getByRole('button', { name: text.save }).click();
  await adminPage.getByText(text.pageCreated).waitFor();
  await adminPage.waitForURL(/\/pages$/);
  const highlightId = /highlights\/([^/]+)\/pages$/.exec(adminPage.url())![1]!;
  const pages = await asPerson(adminPage, 'GET', `/v1/admin/highlights/${highlightId}/pages`);
  const pageId = (pages.body as { items: { id: string }[] }).items[0]!.id;
  const written = '<p>متن صفحه</p><script>window.__ran = 1</script><img src="/nothing.png" onerror="window.__ran = 2">';
  const patch = { title: 'راهنما', content: written, contentFormat: 'html', isActive: true };
  expect(await asPerson(adminPage, 'PATCH', `/v1/admin/highlights/${highlightId}/pages/${pageId}`, patch)).toMatchObject({ status: 200 });

  await memberPage.goto(`${service.origin}/panel/highlights`);
  await memberPage.getByRole('group', { name: text.highlights }).getByRole('button', { name: 'سوم' }).click();
  await memberPage.getByRole('link', { name: 'راهنما' }).click();
  await memberPage.locator('[data-slot="highlight-page-content"]').getByText('متن صفحه').waitFor();
  expect(await memberPage.getByRole('navigation', { name: text.breadcrumb }).textContent()).toContain('سوم');
  const content = memberPage.locator('[data-slot="highlight-page-content"]');
  expect(await content.locator('script').count()).toBe(0);
  expect(await content.locator('img').evaluateAll((images) => images.map((image) => image.getAttribute('onerror')))).toEqual([null]);
  expect(await memberPage.evaluate(() => (window as { __ran?: number }).__ran)).toBeUndefined();
  expect(guards.flatMap((guard) => guard.refused)).toEqual([]);
  expect(errors).toEqual([]);
});
