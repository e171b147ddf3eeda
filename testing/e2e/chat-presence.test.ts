// Presence between two people in two browsers: the header of their direct conversation says
// «آنلاین» while the other one is signed in and «آفلاین» once they are gone, learned when they
// arrive, on opening the page afresh, and when they leave; the peer's avatar carries the dot.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { chatPageMessages as text } from '../../web/app/chat/messages.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback } from './harness/loopback-guard.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { WEB_DIST } from './harness/static-site.ts';

let service: TestService;
// One browser each: two people never share a browser's storage.
let mine: TestBrowser;
let theirs: TestBrowser;
vi.setConfig({ testTimeout: 120_000, hookTimeout: 60_000 });

beforeAll(async () => {
  [service, mine, theirs] = await Promise.all([startTestService({ webRoot: WEB_DIST }), launchBrowser(), launchBrowser()]);
  await Promise.all([guardLoopback(mine.context), guardLoopback(theirs.context)]);
});
afterAll(async () => {
  await Promise.all([mine?.close(), theirs?.close()]);
  await service?.close();
});

const person = (email: string) => service.users.find((user) => user.email === email)!;
const statusOf = (page: Page) => page.locator('[data-slot="status-line"]').first();

test("a direct conversation's header follows the other person's presence", async () => {
  const me = person('demo@demo.qiro.test');
  const colleague = person('nasrin@demo.qiro.test');
  const direct = service.chat.store.createDirect(colleague.id, me.id);

  const page = await mine.context.newPage();
  await setUpServerAndSignIn(page, service.origin, me);
  await page.goto(`${service.origin}/panel/chat/${direct.id}`);
  await statusOf(page).getByText(text.offline, { exact: true }).waitFor();

  const other = await theirs.context.newPage();
  await setUpServerAndSignIn(other, service.origin, colleague);
  await statusOf(page).getByText(text.online, { exact: true }).waitFor({ timeout: 30_000 });
  await expect.poll(() => page.locator(`[data-avatar-presence="online"]`).count(), { timeout: 10_000 }).toBeGreaterThan(0);
  // Her side shows the same of me.
  await other.goto(`${service.origin}/panel/chat/${direct.id}`);
  await statusOf(other).getByText(text.online, { exact: true }).waitFor({ timeout: 30_000 });

  // A page opened afresh learns at once who is here.
  await page.reload();
  await statusOf(page).getByText(text.online, { exact: true }).waitFor({ timeout: 30_000 });

  await other.close();
  await statusOf(page).getByText(text.offline, { exact: true }).waitFor({ timeout: 30_000 });
});
