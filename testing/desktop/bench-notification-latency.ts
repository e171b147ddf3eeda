// From a frame the test service sends to its card on screen in the toast window, over 200
// frames: the 50th and 95th percentiles. Frames go to one conversation, so each updates the one
// card with its own text; the toast window notes when each text first appears.
// Run: bash scripts/with-desktop-session.sh npx tsx testing/desktop/bench-notification-latency.ts [frames]
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import { chatDelivery, startNotificationDesktop } from './webdriver/notification-desktop.ts';

const FRAMES = Number(process.argv[2] ?? 200);

const WATCH = `
  window.__benchSeen = window.__benchSeen || {};
  if (!window.__benchObserver) {
    const note = () => {
      for (const card of document.querySelectorAll('article.toast-card')) {
        const match = /bench (\\d+)/.exec(card.textContent || '');
        if (match && !(match[1] in window.__benchSeen)) window.__benchSeen[match[1]] = Date.now();
      }
    };
    window.__benchObserver = new MutationObserver(note);
    window.__benchObserver.observe(document.body, { childList: true, subtree: true, characterData: true });
    note();
  }`;

const percentile = (sorted: number[], p: number) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)]!;

const desktop = await startNotificationDesktop();
try {
  const conversationId = crypto.randomUUID();
  // A first frame opens the toast window and its card.
  await desktop.push(DEMO_ORGANIZATION, [chatDelivery(DEMO_ORGANIZATION, 1, { conversationId, excerpt: 'warm up' })]);
  const deadline = Date.now() + 30_000;
  for (;;) {
    try {
      await desktop.inToastWindow((client) => client.executeScript(WATCH));
      break;
    } catch (error) {
      if (Date.now() > deadline) throw error;
      await new Promise((done) => setTimeout(done, 200));
    }
  }
  const latencies: number[] = [];
  for (let frame = 0; frame < FRAMES; frame++) {
    const sentAt = Date.now();
    await desktop.push(DEMO_ORGANIZATION, [chatDelivery(DEMO_ORGANIZATION, 10 + frame, { conversationId, excerpt: `bench ${frame}` })]);
    const seenAt = await desktop.inToastWindow(async (client) => {
      const waitUntil = Date.now() + 10_000;
      for (;;) {
        await client.executeScript(WATCH);
        const seen = (await client.executeScript('return window.__benchSeen[arguments[0]] ?? null;', String(frame))) as number | null;
        if (seen !== null) return seen;
        if (Date.now() > waitUntil) throw new Error(`frame ${frame} never reached the screen`);
        await new Promise((done) => setTimeout(done, 5));
      }
    });
    latencies.push(seenAt - sentAt);
  }
  const sorted = [...latencies].sort((a, b) => a - b);
  const load = (await import('node:os')).loadavg()[0]!.toFixed(1);
  console.log(`frames ${FRAMES}: p50 ${percentile(sorted, 50)} ms, p95 ${percentile(sorted, 95)} ms, max ${sorted.at(-1)} ms (load ${load})`);
} finally {
  await desktop.close();
}
