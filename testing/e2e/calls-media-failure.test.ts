// The real main pages with the media library's own room: a ring answered in the page joins, and
// since no media service answers here the room cannot connect; the call ends in the Persian
// "lost" notice, from which the person may enter again, instead of hanging; the lost exit leaves
// the call on the service.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { callMessages } from '../../web/app/calls/messages.ts';
import { callServiceOf } from '../service/areas/calls.ts';
import { demoUsers } from '../service/demo.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback, type LoopbackGuard } from './harness/loopback-guard.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { WEB_DIST } from './harness/static-site.ts';

let service: TestService;
let browser: TestBrowser;
let guard: LoopbackGuard;
let page: Page;
vi.setConfig({ testTimeout: 90_000, hookTimeout: 60_000 });

const users = demoUsers().map((user) => (user.email === 'new@demo.qiro.test' ? { ...user, mustChangePassword: false } : user));

beforeAll(async () => {
  [service, browser] = await Promise.all([
    startTestService({ webRoot: WEB_DIST, users }),
    launchBrowser({ args: ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'] }),
  ]);
  guard = await guardLoopback(browser.context);
  page = await browser.context.newPage();
});
afterAll(async () => {
  await browser?.close();
  await service?.close();
});

test('an answered ring whose media room cannot connect ends in the lost notice, and the person may enter again', async () => {
  const caller = service.users.find((user) => user.email === 'demo@demo.qiro.test')!;
  const callee = service.users.find((user) => user.email === 'new@demo.qiro.test')!;
  await setUpServerAndSignIn(page, service.origin, callee);
  await expect.poll(() => service.chat.socket.connectionCount(callee.id), { timeout: 10_000 }).toBe(1);
  const group = service.chat.store.createGroup(caller.id, { type: 'group', name: 'تماس بی‌رسانه', memberIds: [callee.id] });
  const calls = callServiceOf(service.chat);
  // Only the callee's own leave may take them out, not the service noticing a silent media room.
  calls.mediaLapseSeconds = 600;
  calls.join(group.id, caller.id, service.origin);

  const ring = page.getByRole('dialog', { name: callMessages.incomingTitle });
  await ring.waitFor();
  await ring.getByRole('button', { name: callMessages.answer }).click();

  const notice = page.getByTestId('call-exit-notice');
  await notice.waitFor({ timeout: 30_000 });
  expect(await notice.getByText(callMessages.exit.lost.title).isVisible()).toBe(true);
  expect(await notice.getByText(callMessages.exit.lost.body).isVisible()).toBe(true);
  expect(await page.getByTestId('call-dialog').count()).toBe(0);
  expect(await page.getByTestId('call-joining').count()).toBe(0);
  // The lost room's person left the call on the service: nobody keeps ringing for them.
  await expect.poll(() => calls.roomOf(group.id)?.participants.has(callee.id), { timeout: 20_000 }).toBe(false);

  await notice.getByRole('button', { name: callMessages.exit.lost.action }).click();
  await notice.waitFor({ state: 'detached' });
  await page.getByTestId('call-exit-notice').waitFor({ timeout: 30_000 });
  await page.getByRole('button', { name: callMessages.ok }).click();
  await page.getByTestId('call-exit-notice').waitFor({ state: 'detached' });
  expect(guard.refused).toEqual([]);
});
