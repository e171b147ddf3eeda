// Prints how the message list handles a conversation of 10,000 messages in headless Chromium,
// beside a floor page built here from the same list library, settings, grouping and paging of 50
// from the same loopback service, with plain rows: what the application costs beyond the list
// library's own cost. Both are opened and scrolled by the same code, taking turns over three
// rounds: the time from the click on the conversation to its newest message on screen, the
// frame times while scrolling from the newest message to the oldest (and how they grow from the
// first to the last thousand messages loaded), the long frames, and the main thread's time per
// frame. Prints each round, the medians and the ratios; asserts nothing.
// Run: npm run -w testing bench:chat-list (after the web build). QIRO_BENCH_WEB_ROOT measures
// another build of the pages.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import type { AddressInfo } from 'node:net';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { build } from 'vite';
import { signInResponseSchema } from '../../web/app/contracts/auth.ts';
import { launchBrowser } from '../e2e/harness/browser.ts';
import { setUpServerAndSignIn } from '../e2e/harness/sign-in.ts';
import { WEB_DIST } from '../e2e/harness/static-site.ts';
import { seedLongHistory } from '../service/areas/chat-seed.ts';
import { startTestService } from '../service/server.ts';
import { BAND, frameFigures, MESSAGES, ms, percentile, SCROLL_STEP_PX, type FrameFigures } from './list-figures.ts';

const ROUNDS = 3;
const WEB_ROOT = resolve(process.env.QIRO_BENCH_WEB_ROOT ?? WEB_DIST);
const median = (values: number[]) => percentile(values, 0.5);

interface Figures extends FrameFigures {
  openMs: number;
  over50: number;
  cpuPerFrame: number;
  scriptPerFrame: number;
  layoutPerFrame: number;
  stylePerFrame: number;
  rows: number;
}

// The floor page, bundled with the same copies of the libraries the application uses.
async function buildFloor(): Promise<string> {
  const outDir = await mkdtemp(join(tmpdir(), 'qiro-chat-list-floor-'));
  await build({
    configFile: false,
    logLevel: 'warn',
    root: join(import.meta.dirname, 'chat-list-floor'),
    define: { 'process.env.NODE_ENV': '"production"' },
    build: { outDir, emptyOutDir: true, minify: true },
  });
  return outDir;
}

async function serveFloor(floorDir: string) {
  const MIME: Record<string, string> = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2' };
  const server = createServer(async (request, response) => {
    const path = normalize(new URL(request.url ?? '/', 'http://x').pathname);
    // The application's own font sheet and faces, so that text is shaped alike.
    const file = path.startsWith('/assets/fonts/') ? join(WEB_ROOT, path) : join(floorDir, path === '/' ? 'index.html' : path);
    if (!file.startsWith(WEB_ROOT) && !file.startsWith(floorDir)) return void response.writeHead(403).end();
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': MIME[extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-store' }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  return { origin: `http://127.0.0.1:${(server.address() as AddressInfo).port}`, close: () => new Promise<void>((done) => server.close(() => done())) };
}

// The same for both pages: the click on the conversation, then frames until its newest message has a box.
async function openConversation(page: Page, conversationId: string, newest: string): Promise<number> {
  await page.locator(`[data-slot="conversation-list"] [data-conversation-id="${conversationId}"]`).first().waitFor();
  return page.evaluate(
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
  );
}

// The same for both pages: from the newest message to the oldest, one step a frame.
async function scrollToOldest(page: Page, ids: readonly string[]) {
  const devtools = await page.context().newCDPSession(page);
  await devtools.send('Performance.enable');
  const metrics = async () => new Map((await devtools.send('Performance.getMetrics')).metrics.map(({ name, value }) => [name, value * 1000]));
  const before = await metrics();
  const scroll = await page.evaluate(
    async ({ ids, step }) => {
      const positions = new Map(ids.map((id, index) => [id, index]));
      const oldest = ids[0]!;
      const scroller = document.querySelector<HTMLElement>('[data-slot="conversation-view"] [data-virtuoso-scroller="true"]')!;
      // The frames whose own work passed 50 ms, as the browser reads them.
      const longFrames: number[] = [];
      const observer = new PerformanceObserver((list) => longFrames.push(...list.getEntries().map((entry) => entry.duration)));
      observer.observe({ type: 'long-animation-frame' });
      const frames: { time: number; loaded: number }[] = [];
      let rows = 0;
      let last = performance.now();
      const started = last;
      while (!scroller.querySelector(`[data-message-id="${oldest}"]`)) {
        scroller.scrollTop -= step;
        await new Promise(requestAnimationFrame);
        const now = performance.now();
        // The oldest message drawn stands for how much of the history is loaded.
        const top = scroller.querySelector<HTMLElement>('[data-message-id]')?.dataset.messageId;
        frames.push({ time: now - last, loaded: ids.length - (top ? (positions.get(top) ?? ids.length) : ids.length) });
        last = now;
        rows = Math.max(rows, scroller.querySelectorAll('[data-message-id]').length);
        if (now - started > 600_000) throw new Error('the oldest message never appeared');
      }
      longFrames.push(...observer.takeRecords().map((entry) => entry.duration));
      observer.disconnect();
      return { frames, rows, longFrames };
    },
    { ids, step: SCROLL_STEP_PX },
  );
  const after = await metrics();
  await devtools.detach();
  const perFrame = (name: string) => ((after.get(name) ?? 0) - (before.get(name) ?? 0)) / scroll.frames.length;
  return {
    ...frameFigures(scroll.frames),
    over50: scroll.longFrames.length,
    cpuPerFrame: perFrame('ThreadTime'),
    scriptPerFrame: perFrame('ScriptDuration'),
    layoutPerFrame: perFrame('LayoutDuration'),
    stylePerFrame: perFrame('RecalcStyleDuration'),
    rows: scroll.rows,
  };
}

const service = await startTestService({ webRoot: WEB_ROOT });
const browser = await launchBrowser();
const floorDir = await buildFloor();
const floor = await serveFloor(floorDir);
try {
  const [me, peer] = service.users;
  const store = service.chat.store;
  const conversationId = store.createGroup(me!.id, { type: 'group', name: 'تاریخچه بلند', memberIds: [peer!.id] }).id;
  const { ids } = seedLongHistory(store, conversationId, [me!.id, peer!.id], MESSAGES);
  const newest = ids.at(-1)!;

  const appPage = await browser.context.newPage();
  await appPage.setViewportSize({ width: 1280, height: 800 });
  await setUpServerAndSignIn(appPage, service.origin, me!);

  // The floor reads the service's pages with a token of the same person, handed over in the page, never in an address.
  const login = await fetch(`${service.origin}/v1/auth/login`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ email: me!.email, password: me!.password }) });
  const token = signInResponseSchema.parse(await login.json()).accessToken;
  const floorPage = await browser.context.newPage();
  await floorPage.setViewportSize({ width: 1280, height: 800 });
  await floorPage.addInitScript((floorSettings) => Object.assign(window, { floorSettings }), { api: service.origin, token, conversationId, userId: me!.id });

  const sides = {
    app: { page: appPage, address: `${service.origin}/panel/chat`, rounds: [] as Figures[] },
    floor: { page: floorPage, address: `${floor.origin}/`, rounds: [] as Figures[] },
  };
  for (let round = 0; round < ROUNDS; round++) {
    const order = round % 2 === 0 ? (['app', 'floor'] as const) : (['floor', 'app'] as const);
    for (const name of order) {
      const side = sides[name];
      await side.page.bringToFront();
      await side.page.goto(side.address);
      const openMs = await openConversation(side.page, conversationId, newest);
      const figures = { openMs, ...(await scrollToOldest(side.page, ids)) };
      side.rounds.push(figures);
      console.log(
        `round ${round + 1} ${name.padEnd(5)}: open ${ms(openMs)}; ${figures.frames} frames, p50 ${ms(figures.p50)}, p95 ${ms(figures.p95)}, worst ${ms(figures.worst)}, ` +
          `${figures.over50} over 50 ms; main thread ${ms(figures.cpuPerFrame)} a frame (script ${ms(figures.scriptPerFrame)}, layout ${ms(figures.layoutPerFrame)}, style ${ms(figures.stylePerFrame)}); ` +
          `p95 first ${BAND} loaded ${ms(figures.firstBandP95)}, last ${BAND} ${ms(figures.lastBandP95)}; at most ${figures.rows} rows`,
      );
    }
  }

  const rows: [string, keyof Figures, (value: number) => string][] = [
    ['open (click to the newest message on screen)', 'openMs', ms],
    ['frame time p50', 'p50', ms],
    ['frame time p95', 'p95', ms],
    ['worst frame', 'worst', ms],
    ['frames over 50 ms', 'over50', (value) => value.toFixed(0)],
    ['main-thread CPU per frame', 'cpuPerFrame', ms],
    ['script per frame', 'scriptPerFrame', ms],
    ['layout per frame', 'layoutPerFrame', ms],
    ['style per frame', 'stylePerFrame', ms],
    [`frame p95, first ${BAND} messages loaded`, 'firstBandP95', ms],
    [`frame p95, last ${BAND} messages loaded`, 'lastBandP95', ms],
    ['most message rows in the DOM', 'rows', (value) => value.toFixed(0)],
  ];
  console.log(`\nmessages in the conversation: ${MESSAGES}; pages: ${WEB_ROOT}; medians of ${ROUNDS} rounds`);
  console.log('| figure | the app | floor | app / floor |\n|---|---|---|---|');
  for (const [label, key, format] of rows) {
    const app = median(sides.app.rounds.map((figures) => figures[key]));
    const base = median(sides.floor.rounds.map((figures) => figures[key]));
    console.log(`| ${label} | ${format(app)} | ${format(base)} | ${base > 0 ? `${(app / base).toFixed(2)} ×` : '–'} |`);
  }
  for (const name of ['app', 'floor'] as const) {
    const first = median(sides[name].rounds.map((figures) => figures.firstBandP95));
    const last = median(sides[name].rounds.map((figures) => figures.lastBandP95));
    console.log(`frame p95 growth from the first to the last ${BAND} messages loaded, ${name}: ${ms(first)} → ${ms(last)} (${first > 0 ? (last / first).toFixed(2) : '–'} ×)`);
  }
} finally {
  await browser.close();
  await service.close();
  await floor.close();
  await rm(floorDir, { recursive: true, force: true });
}
