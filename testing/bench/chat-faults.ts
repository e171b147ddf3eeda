// Prints what becomes of 200 chat messages typed through the real composer in Chromium while the
// service is stopped and started again five times, the browser goes offline twice and the writer
// reloads the page six times: how many were lost, doubled or put out of order at the service and
// on the other person's screen, and how long the last ones took to arrive after the last fault.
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
const reader = await readerBrowser.context.newPage();
await Promise.all([setUpServerAndSignIn(writer, origin, users[0]!), setUpServerAndSignIn(reader, origin, colleague)]);
const group = service.chat.store.createGroup(users[0]!.id, { type: 'group', name: 'محک خطا', memberIds: [colleague.id] });
const view = (page: Page) => page.locator('[data-slot="conversation-view"]:visible');

async function open(page: Page): Promise<void> {
  await page.goto(`${origin}/panel/chat/${group.id}`);
  await view(page).locator('[data-slot="composer-editor"]').waitFor({ timeout: 60_000 });
}

await Promise.all([open(writer), open(reader)]);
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
  await view(writer).locator('[data-slot="composer-editor"]').click();
  await writer.keyboard.type(words);
  await writer.keyboard.press('Enter');
  await view(writer).locator('[data-message-id] [data-slot="message-text"]', { hasText: new RegExp(`^${words}$`) }).waitFor();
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

// The other person's screen after a fresh open: every message, read from the top down.
async function readerScreen(): Promise<string[]> {
  await open(reader);
  const seen = new Map<string, string>();
  const scroller = view(reader).locator('[data-virtuoso-scroller="true"]');
  for (let round = 0; round < 400; round += 1) {
    for (const row of await view(reader).locator('[data-message-id]').evaluateAll((rows) => rows.map((row) => [row.getAttribute('data-message-id') ?? '', row.querySelector('[data-slot="message-text"]')?.textContent ?? '']))) {
      seen.set(row[0]!, row[1]!);
    }
    if (seen.size >= MESSAGES) break;
    await scroller.evaluate((element) => element.scrollBy(0, -element.clientHeight));
    await reader.waitForTimeout(50);
  }
  const order = service.chat.store.messageLog(group.id).map((message) => message.id);
  return [...seen.entries()].sort((a, b) => order.indexOf(a[0]) - order.indexOf(b[0])).map(([, words]) => words);
}

const atService = figures(logged());
const onScreen = figures(await readerScreen());
console.log(`chat under faults: ${MESSAGES} messages typed through the composer with ${STOPS.length} service stops, ${OFFLINE.length} offline periods and ${RELOADS.length} reloads`);
console.log(`  at the service:          lost ${atService.lost}, doubled ${atService.doubled}, out of order ${atService.outOfOrder}`);
console.log(`  on the other's screen:   lost ${onScreen.lost}, doubled ${onScreen.doubled}, out of order ${onScreen.outOfOrder}`);
console.log(`  drained ${(drainedMs / 1000).toFixed(1)} s after the last fault ended`);
await writerBrowser.close();
await readerBrowser.close();
await service.close();
