// Prints how the message list handles a conversation of 10,000 messages in headless Chromium
// against the test service: the time from opening the conversation to its newest messages on
// screen, the most message rows in the DOM, and the frame times while scrolling from the newest
// message to the oldest.
// Run: npm run -w testing bench:chat-list (after the web build)
import { launchBrowser } from '../e2e/harness/browser.ts';
import { setUpServerAndSignIn } from '../e2e/harness/sign-in.ts';
import { WEB_DIST } from '../e2e/harness/static-site.ts';
import { seedLongHistory } from '../service/areas/chat-seed.ts';
import { startTestService } from '../service/server.ts';

const MESSAGES = 10_000;
const ROUNDS = 5;
const SCROLL_STEP_PX = 400;

const percentile = (values: number[], share: number) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * share))] ?? 0;
const ms = (value: number) => `${value.toFixed(1)} ms`;

const service = await startTestService({ webRoot: WEB_DIST });
const browser = await launchBrowser();
try {
  const [me, peer] = service.users;
  const store = service.chat.store;
  const conversationId = store.createGroup(me!.id, { type: 'group', name: 'تاریخچه بلند', memberIds: [peer!.id] }).id;
  const { ids } = seedLongHistory(store, conversationId, [me!.id, peer!.id], MESSAGES);
  const newest = ids.at(-1)!;
  const oldest = ids[0]!;
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await setUpServerAndSignIn(page, service.origin, me!);

  // From the click on the conversation to the frame that shows its newest message.
  const opening: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    await page.goto(`${service.origin}/panel/chat`);
    await page.locator(`[data-conversation-id="${conversationId}"]`).waitFor();
    opening.push(
      await page.evaluate(
        async ({ target, message }) => {
          const started = performance.now();
          document.querySelector<HTMLElement>(`[data-slot="conversation-list"] [data-conversation-id="${target}"]`)!.click();
          for (;;) {
            await new Promise(requestAnimationFrame);
            const row = document.querySelector(`[data-message-id="${message}"]`);
            if (row && row.getBoundingClientRect().height > 0) return performance.now() - started;
          }
        },
        { target: conversationId, message: newest },
      ),
    );
  }

  // The main thread's own time beside the frame times: a frame cannot be shorter than the display's
// interval, and on a loaded machine the processor time is the figure least moved by other work.
  const devtools = await page.context().newCDPSession(page);
  await devtools.send('Performance.enable');
  const busyTimes = async () => new Map((await devtools.send('Performance.getMetrics')).metrics.map(({ name, value }) => [name, value * 1000]));
  const busyBefore = await busyTimes();
  const scroll = await page.evaluate(
    async ({ message, step }) => {
      const scroller = document.querySelector<HTMLElement>('[data-slot="conversation-view"] [data-virtuoso-scroller="true"]')!;
      // The frames whose own work passed 50 ms, read by the browser rather than counted in whole display intervals.
      const longFrames: number[] = [];
      const observer = new PerformanceObserver((list) => longFrames.push(...list.getEntries().map((entry) => entry.duration)));
      observer.observe({ type: 'long-animation-frame' });
      const frames: number[] = [];
      let rows = 0;
      let last = performance.now();
      const started = last;
      while (!document.querySelector(`[data-message-id="${message}"]`)) {
        scroller.scrollTop -= step;
        await new Promise(requestAnimationFrame);
        const now = performance.now();
        frames.push(now - last);
        last = now;
        rows = Math.max(rows, document.querySelectorAll('[data-slot="conversation-view"] [data-message-id]').length);
        if (now - started > 300_000) throw new Error('the oldest message never appeared');
      }
      longFrames.push(...observer.takeRecords().map((entry) => entry.duration));
      observer.disconnect();
      return { frames, rows, longFrames, total: performance.now() - started };
    },
    { message: oldest, step: SCROLL_STEP_PX },
  );

  const busyAfter = await busyTimes();
  const busyPerFrame = (name: string) => ms(((busyAfter.get(name) ?? 0) - (busyBefore.get(name) ?? 0)) / scroll.frames.length);

  console.log(`messages in the conversation: ${MESSAGES}`);
  console.log(`open to newest messages on screen: median ${ms(percentile(opening, 0.5))}, worst ${ms(Math.max(...opening))} (${ROUNDS} rounds)`);
  console.log(`most message rows in the DOM while scrolling: ${scroll.rows}`);
  console.log(`scroll newest → oldest: ${scroll.frames.length} frames in ${ms(scroll.total)}; frame time p50 ${ms(percentile(scroll.frames, 0.5))}, p95 ${ms(percentile(scroll.frames, 0.95))}, worst ${ms(Math.max(...scroll.frames))}`);
  const longTotal = scroll.longFrames.reduce((sum, duration) => sum + duration, 0);
  console.log(`long animation frames (over 50 ms) while scrolling: ${scroll.longFrames.length}, ${ms(longTotal)} in all, worst ${ms(Math.max(0, ...scroll.longFrames))}`);
  console.log(`main thread per frame while scrolling: busy ${busyPerFrame('TaskDuration')}, script ${busyPerFrame('ScriptDuration')}, layout ${busyPerFrame('LayoutDuration')}, style ${busyPerFrame('RecalcStyleDuration')}, processor time ${busyPerFrame('ThreadTime')}`);
} finally {
  await browser.close();
  await service.close();
}
