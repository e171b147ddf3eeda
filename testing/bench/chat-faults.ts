// Prints what becomes of 200 chat messages typed through the real composer in Chromium, by one
// person in two tabs, while the service is stopped and started again five times, the browser goes
// offline twice and the first tab reloads six times: how many were lost, doubled or put out of
// order at the service, on the other person's screen as it stayed open through it all (and again
// after a fresh open), and on each of the writer's tabs, how many still showed as waiting, and how
// long the last ones took to arrive after the last fault.
// Run: npm run -w testing bench:chat-faults (beside bench:chat, whose outbox figures it keeps).
import { randomUUID } from 'node:crypto';
import { performance } from 'node:perf_hooks';
import type { Page } from 'playwright-core';
import { launchBrowser } from '../e2e/harness/browser.ts';
import { guardLoopback } from '../e2e/harness/loopback-guard.ts';
import { setUpServerAndSignIn } from '../e2e/harness/sign-in.ts';
import { WEB_DIST } from '../e2e/harness/static-site.ts';
import { demoUsers } from '../service/demo.ts';
import { startTestService, type TestService } from '../service/server.ts';

const MESSAGES = 200;
const DRAIN_LIMIT_MS = 300_000;
// After which typed message each fault begins; a stop lasts 2 s, an offline period 10 messages.
const STOPS = [20, 60, 100, 140, 180];
const OFFLINE = [40, 120];
const RELOADS = [30, 70, 90, 130, 160, 190];
// Every seventh message is typed in the writer's second tab.
const SECOND_TAB_EVERY = 7;

const people = demoUsers();
const colleague = { ...people[1]!, id: randomUUID(), email: 'colleague@demo.qiro.test', phone: '09120000009', fullName: 'سارا همکار', mustChangePassword: false };
const users = [...people, colleague];
let service = await startTestService({ webRoot: WEB_DIST, users });
const port = Number(new URL(service.origin).port);
const origin = service.origin;

async function restartAfter(ms: number): Promise<void> {
  const { sessions, notifications, chat } = service;
  await service.close();
  await new Promise((resolve) => setTimeout(resolve, ms));
  service = await startTestService({ webRoot: WEB_DIST, users, port, sessions, notifications, chat });
}

const [writerBrowser, readerBrowser] = await Promise.all([launchBrowser(), launchBrowser()]);
await Promise.all([guardLoopback(writerBrowser.context), guardLoopback(readerBrowser.context)]);
const writer = await writerBrowser.context.newPage();
const secondTab = await writerBrowser.context.newPage();
const reader = await readerBrowser.context.newPage();
await Promise.all([setUpServerAndSignIn(writer, origin, users[0]!), setUpServerAndSignIn(reader, origin, colleague)]);
const group = service.chat.store.createGroup(users[0]!.id, { type: 'group', name: 'محک خطا', memberIds: [colleague.id] });
const view = (page: Page) => page.locator('[data-slot="conversation-view"]:visible');

async function open(page: Page): Promise<void> {
  await page.goto(`${origin}/panel/chat/${group.id}`);
  await view(page).locator('[data-slot="composer-editor"]').waitFor({ timeout: 60_000 });
}

await Promise.all([open(writer), open(secondTab), open(reader)]);
const typed = Array.from({ length: MESSAGES }, (_, index) => `پیام محک ${index + 1}`);
const pending: Promise<void>[] = [];
let offline = false;
let lastFaultEndedAt = performance.now();

for (const [index, words] of typed.entries()) {
  if (STOPS.includes(index)) pending.push(restartAfter(2_000).then(() => void (lastFaultEndedAt = performance.now())));
  if (OFFLINE.includes(index)) {
    offline = true;
    await writerBrowser.context.setOffline(true);
  }
  if (offline && OFFLINE.some((start) => index === start + 10)) {
    offline = false;
    await writerBrowser.context.setOffline(false);
    lastFaultEndedAt = performance.now();
  }
  // The page comes from the service itself, so it reloads once the service is back.
  if (RELOADS.includes(index)) {
    await Promise.all(pending);
    await open(writer);
  }
  const tab = index % SECOND_TAB_EVERY === SECOND_TAB_EVERY - 1 ? secondTab : writer;
  await view(tab).locator('[data-slot="composer-editor"]').click();
  await tab.keyboard.type(words);
  await tab.keyboard.press('Enter');
  await view(tab).locator('[data-message-id] [data-slot="message-text"]', { hasText: new RegExp(`^${words}$`) }).waitFor();
}
await Promise.all(pending);
if (offline) await writerBrowser.context.setOffline(false);

const logged = () => service.chat.store.messageLog(group.id).map((message) => message.content.replace(/<[^>]+>/g, ''));
const drainStartedAt = performance.now();
while (new Set(logged()).size < MESSAGES && performance.now() - drainStartedAt < DRAIN_LIMIT_MS) await new Promise((resolve) => setTimeout(resolve, 100));
const drainedMs = performance.now() - lastFaultEndedAt;

function figures(seen: string[]) {
  const known = new Set(seen);
  const lost = typed.filter((words) => !known.has(words)).length;
  const doubled = seen.length - known.size;
  const places = seen.map((words) => typed.indexOf(words)).filter((place) => place >= 0);
  const outOfOrder = places.filter((place, index) => index > 0 && place < places[index - 1]!).length;
  return { lost, doubled, outOfOrder };
}

// A screen's messages in the order it shows them, read from the bottom up through the virtual
// list, with how many still show as waiting.
async function screen(page: Page): Promise<{ words: string[]; waiting: number }> {
  const shown: { id: string; words: string; status: string }[] = [];
  const known = new Set<string>();
  const scroller = view(page).locator('[data-virtuoso-scroller="true"]');
  await scroller.evaluate((element) => element.scrollTo(0, element.scrollHeight));
  let still = 0;
  for (let round = 0; round < 400 && still < 3; round += 1) {
    const rows = await view(page)
      .locator('[data-message-id]')
      .evaluateAll((found) => found.map((row) => ({ id: row.getAttribute('data-message-id') ?? '', words: row.querySelector('[data-slot="message-text"]')?.textContent ?? '', status: row.getAttribute('data-status') ?? '' })));
    const fresh = rows.filter((row) => !known.has(row.id));
    for (const row of fresh) known.add(row.id);
    shown.unshift(...fresh);
    const top = await scroller.evaluate((element) => {
      element.scrollBy(0, -element.clientHeight);
      return element.scrollTop === 0;
    });
    still = fresh.length === 0 && top ? still + 1 : 0;
    await page.waitForTimeout(50);
  }
  return { words: shown.map((row) => row.words), waiting: shown.filter((row) => row.status !== 'sent').length };
}

// Waits, up to the drain limit, until a screen shows every message and none as waiting.
async function settledScreen(page: Page): Promise<{ words: string[]; waiting: number }> {
  const startedAt = performance.now();
  for (;;) {
    const seen = await screen(page);
    if ((new Set(seen.words).size >= MESSAGES && seen.waiting === 0) || performance.now() - startedAt > DRAIN_LIMIT_MS / 5) return seen;
    await page.waitForTimeout(1_000);
  }
}

const atService = figures(logged());
const live = await settledScreen(reader);
const tabs = [await settledScreen(writer), await settledScreen(secondTab)];
await open(reader);
const reopened = await settledScreen(reader);
const line = (name: string, seen: { words: string[]; waiting?: number }) => {
  const { lost, doubled, outOfOrder } = figures(seen.words);
  const waiting = seen.waiting === undefined ? '' : `, still waiting ${seen.waiting}`;
  console.log(`  ${name.padEnd(34)}lost ${lost}, doubled ${doubled}, out of order ${outOfOrder}${waiting}`);
};
console.log(`chat under faults: ${MESSAGES} messages typed through the composer in two tabs with ${STOPS.length} service stops, ${OFFLINE.length} offline periods and ${RELOADS.length} reloads`);
console.log(`  ${'at the service:'.padEnd(34)}lost ${atService.lost}, doubled ${atService.doubled}, out of order ${atService.outOfOrder}`);
line("the other's screen, kept open:", live);
line("the other's screen, opened again:", reopened);
line("the writer's first tab:", tabs[0]!);
line("the writer's second tab:", tabs[1]!);
console.log(`  drained ${(drainedMs / 1000).toFixed(1)} s after the last fault ended`);
await writerBrowser.close();
await readerBrowser.close();
await service.close();
