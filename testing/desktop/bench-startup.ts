// Start-up figures of the desktop client beside the same built pages in Debian chromium's app
// mode, over several rounds (the two sides take turns going first): the time from process
// start until the first real page is on the screen, read from the display by
// qiro_screen_watch; the footprint of the whole process tree (its distinct physical pages,
// counted from /proc/<pid>/pagemap) once the main page, the notification service page and the
// hidden toast page have been idle for a while; and, as before, the engine's first contentful
// paint and the tree's PSS. Prints a table, the medians and the desktop's ratios; asserts
// nothing. Reading page frame numbers needs root (CAP_SYS_ADMIN).
import { spawn, type ChildProcess } from 'node:child_process';
import { closeSync, existsSync, openSync, readdirSync, readFileSync, readSync } from 'node:fs';
import { chmod, mkdir, mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { setTimeout as sleep } from 'node:timers/promises';
import { chromium, type Browser } from 'playwright-core';
import { serveWebBuild, type StaticSite } from '../e2e/harness/static-site.ts';

const REPOSITORY = resolve(import.meta.dirname, '../..');
const BENCH_EXECUTABLE = process.env.QIRO_BENCH_EXECUTABLE ?? join(REPOSITORY, 'build/testing/desktop/qirodesk_bench');
const SCREEN_WATCH = join(dirname(BENCH_EXECUTABLE), 'qiro_screen_watch');
const CHROMIUM = ['/usr/lib/chromium/chromium', '/usr/bin/chromium'].find((path) => existsSync(path));
const CHROMIUM_FLAGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
// The real page is on the screen this long after the engine's first paint (which may stamp a
// placeholder); then the screen is taken as settled.
const SETTLE_MS = 4000;
const IDLE_MS = 5000;
const WAIT_MS = 30000;

interface Figures {
  onScreenMs: number;
  footprintKiB: number;
  firstPaintMs: number;
  pssKiB: number;
}

async function until<T>(probe: () => T | undefined | Promise<T | undefined>, what: string): Promise<T> {
  const deadline = Date.now() + WAIT_MS;
  while (Date.now() < deadline) {
    const value = await probe();
    if (value !== undefined) return value;
    await sleep(20);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The process and all its descendants, from the parent links in /proc.
function processTree(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // The process ended while we looked.
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i += 1) tree.push(...(children.get(tree[i]!) ?? []));
  return tree;
}

function treePssKiB(root: number): number {
  let total = 0;
  for (const pid of processTree(root)) {
    try {
      const match = /^Pss:\s+(\d+) kB$/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      total += match ? Number(match[1]) : 0;
    } catch {
      // Gone, or not ours to read.
    }
  }
  return total;
}

const PAGE_SIZE = 4096;
const PRESENT = 1n << 63n;
const FRAME_NUMBER = (1n << 55n) - 1n;

// The distinct physical pages of the tree: a library page mapped by five processes counts once,
// as it costs the machine once; unlike PSS it does not depend on what else runs.
function treeFootprintKiB(root: number): number {
  const frames = new Set<bigint>();
  for (const pid of processTree(root)) {
    let smaps: string;
    let pagemap: number;
    try {
      smaps = readFileSync(`/proc/${pid}/smaps`, 'utf8');
      pagemap = openSync(`/proc/${pid}/pagemap`, 'r');
    } catch {
      continue;  // gone
    }
    try {
      let range: [number, number] | null = null;
      for (const line of smaps.split('\n')) {
        const mapping = /^([0-9a-f]+)-([0-9a-f]+) /.exec(line);
        if (mapping) {
          range = [parseInt(mapping[1]!, 16) / PAGE_SIZE, parseInt(mapping[2]!, 16) / PAGE_SIZE];
          continue;
        }
        const rss = /^Rss:\s+(\d+) kB$/.exec(line);
        if (!rss || !range || rss[1] === '0') continue;
        const entries = Buffer.alloc((range[1] - range[0]) * 8);
        const read = readSync(pagemap, entries, 0, entries.length, range[0] * 8);
        for (let offset = 0; offset + 8 <= read; offset += 8) {
          const entry = entries.readBigUInt64LE(offset);
          if (entry & PRESENT) frames.add(entry & FRAME_NUMBER);
        }
      }
    } catch {
      // The process ended while we read it.
    } finally {
      closeSync(pagemap);
    }
  }
  if (frames.has(0n)) throw new Error('page frame numbers are hidden: run the benchmark as root');
  return (frames.size * PAGE_SIZE) / 1024;
}

interface ScreenWatch {
  // Ends the watch; the screen as it is then is the settled page.
  settle(): Promise<number>;
  stop(): void;
}

// With QIRO_BENCH_SCREENS=<folder>, each settled screen is kept there, to see what was timed.
const SCREENS = process.env.QIRO_BENCH_SCREENS;
let screenCount = 0;

async function keepScreen(side: string): Promise<void> {
  if (!SCREENS) return;
  screenCount += 1;
  const file = join(SCREENS, `${String(screenCount).padStart(2, '0')}-${side}.png`);
  await new Promise((done) => spawn('import', ['-window', 'root', file], { stdio: 'ignore' }).once('exit', done));
}

async function watchScreen(): Promise<ScreenWatch> {
  const watcher = spawn(SCREEN_WATCH, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: watcher.stdout! })[Symbol.asyncIterator]();
  const ready = await lines.next();
  if (ready.done || ready.value !== 'ready') throw new Error('the screen watch did not start');
  return {
    async settle() {
      watcher.stdin!.end('settle\n');
      const answer = await lines.next();
      const result = JSON.parse(answer.done ? '{}' : answer.value) as { onScreenMs?: number; error?: string };
      if (result.onScreenMs === undefined) throw new Error(`screen watch: ${result.error ?? 'no answer'}`);
      return result.onScreenMs;
    },
    stop: () => watcher.kill(),
  };
}

async function stopGroup(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.pid === undefined) return;
  const ended = new Promise((done) => child.once('exit', done));
  process.kill(-child.pid, 'SIGTERM');
  await Promise.race([ended, sleep(3000)]);
  if (child.exitCode === null) process.kill(-child.pid, 'SIGKILL');
}

async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const address = server.address();
  await new Promise((done) => server.close(done));
  if (address === null || typeof address === 'string') throw new Error('no port');
  return address.port;
}

interface Report {
  window: string;
  kind: string;
  data: { epochMs?: number; page?: string } | null;
}

function reports(path: string): Report[] {
  if (!existsSync(path)) return [];
  return readFileSync(path, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line) as Report);
}

async function desktopRun(): Promise<Figures> {
  const home = await mkdtemp(join(tmpdir(), 'qiro-bench-'));
  const folders = ['home', 'run', 'data', 'config', 'cache'];
  for (const folder of folders) await mkdir(join(home, folder));
  await chmod(join(home, 'run'), 0o700);
  const report = join(home, 'reports.jsonl');
  const screen = await watchScreen();
  const started = performance.timeOrigin + performance.now();
  const child = spawn(BENCH_EXECUTABLE, [], {
    detached: true,
    stdio: 'ignore',
    env: {
      ...process.env,
      HOME: join(home, 'home'),
      XDG_RUNTIME_DIR: join(home, 'run'),
      XDG_DATA_HOME: join(home, 'data'),
      XDG_CONFIG_HOME: join(home, 'config'),
      XDG_CACHE_HOME: join(home, 'cache'),
      NO_AT_BRIDGE: '1',
      QIRO_PROBE_REPORT: report,
    },
  });
  try {
    const paint = await until(
      () => reports(report).find((r) => r.kind === 'first-paint' && r.window === 'main'),
      "the desktop main page's first paint",
    );
    await sleep(SETTLE_MS);
    const onScreen = await screen.settle();
    await keepScreen('desktop');
    await sleep(IDLE_MS);
    return {
      onScreenMs: onScreen - started,
      footprintKiB: treeFootprintKiB(child.pid!),
      firstPaintMs: (paint.data?.epochMs ?? 0) - started,
      pssKiB: treePssKiB(child.pid!),
    };
  } finally {
    screen.stop();
    await stopGroup(child);
    await rm(home, { recursive: true, force: true });
  }
}

async function chromiumRun(site: StaticSite): Promise<Figures> {
  if (!CHROMIUM) throw new Error('Debian chromium is not installed');
  const profile = await mkdtemp(join(tmpdir(), 'qiro-bench-chromium-'));
  const port = await freePort();
  const screen = await watchScreen();
  const started = performance.timeOrigin + performance.now();
  const child = spawn(CHROMIUM, [...CHROMIUM_FLAGS, `--user-data-dir=${profile}`, `--remote-debugging-port=${port}`,
    `--app=${site.origin}/index.html`], { detached: true, stdio: 'ignore' });
  let browser: Browser | undefined;
  try {
    browser = await until(
      () => chromium.connectOverCDP(`http://127.0.0.1:${port}`).catch(() => undefined),
      'chromium to accept the connection',
    );
    const connected = browser;
    const main = await until(
      () => connected.contexts().flatMap((c) => c.pages()).find((p) => p.url().endsWith('/index.html')),
      "chromium's main page",
    );
    const firstPaint = await main.evaluate(
      () => new Promise<number>((done) => {
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) {
            if (entry.name === 'first-contentful-paint') done(performance.timeOrigin + entry.startTime);
          }
        }).observe({ type: 'paint', buffered: true });
      }),
    );
    await sleep(SETTLE_MS);
    // Before the service window opens: it is visible here, and white over the main page.
    const onScreen = await screen.settle();
    await keepScreen('chromium');
    // The service page and the toast page in app windows of the same browser, as the desktop
    // has them (its service window makes the hidden toast window as it starts).
    for (const page of ['notification-service.html', 'notification.html']) {
      spawn(CHROMIUM, [...CHROMIUM_FLAGS, `--user-data-dir=${profile}`, `--app=${site.origin}/${page}`], { stdio: 'ignore' });
      await until(() => connected.contexts().flatMap((c) => c.pages()).find((p) => p.url().endsWith(`/${page}`)), `chromium's ${page}`);
    }
    await browser.close();  // disconnects; the browser keeps running
    browser = undefined;
    await sleep(IDLE_MS);
    return {
      onScreenMs: onScreen - started,
      footprintKiB: treeFootprintKiB(child.pid!),
      firstPaintMs: firstPaint - started,
      pssKiB: treePssKiB(child.pid!),
    };
  } finally {
    screen.stop();
    await browser?.close().catch(() => undefined);
    await stopGroup(child);
    await rm(profile, { recursive: true, force: true });
  }
}

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2;
};
const COLUMNS: [keyof Figures, string, number][] = [
  ['onScreenMs', 'on screen ms', 1], ['footprintKiB', 'footprint MiB', 1024],
  ['firstPaintMs', 'FCP ms', 1], ['pssKiB', 'PSS MiB', 1024],
];
const row = (label: string, d: Figures, c: Figures) =>
  label.padEnd(6) + [d, c].map((f) => COLUMNS.map(([key, title, unit]) => (f[key] / unit).toFixed(0).padStart(title.length + 2)).join('')).join('  |');
const load = () => loadavg().map((value) => value.toFixed(2)).join(' ');

async function main() {
  const runs = Number(process.argv[2] ?? 5);
  if (!(runs >= 1)) throw new Error('usage: bench-startup.ts [rounds]');
  for (const file of [BENCH_EXECUTABLE, SCREEN_WATCH]) {
    if (!existsSync(file)) throw new Error(`build ${file} first (bash scripts/build.sh)`);
  }
  const site = await serveWebBuild();
  const desktop: Figures[] = [];
  const browser: Figures[] = [];
  console.log(`load average before: ${load()}`);
  const titles = COLUMNS.map(([, title]) => title.padStart(title.length + 2)).join('');
  console.log(`${''.padEnd(6)}${'desktop'.padEnd(titles.length)}  |${'chromium app mode'}`);
  console.log(`round ${titles}  |${titles}`);
  try {
    for (let run = 1; run <= runs; run += 1) {
      // Each side goes first in every other round, so neither always meets the other's leftovers.
      let d: Figures;
      let c: Figures;
      if (run % 2) {
        d = await desktopRun();
        c = await chromiumRun(site);
      } else {
        c = await chromiumRun(site);
        d = await desktopRun();
      }
      desktop.push(d);
      browser.push(c);
      console.log(row(String(run), d, c));
    }
  } finally {
    await site.close();
  }
  const medians = (list: Figures[]) =>
    Object.fromEntries(COLUMNS.map(([key]) => [key, median(list.map((f) => f[key]))])) as unknown as Figures;
  const d = medians(desktop);
  const c = medians(browser);
  console.log(row('median', d, c));
  console.log(`load average after: ${load()}`);
  const ratio = (key: keyof Figures) => (d[key] / c[key]).toFixed(2);
  console.log(`desktop / chromium: on screen ${ratio('onScreenMs')} x, footprint ${ratio('footprintKiB')} x ` +
    `(FCP ${ratio('firstPaintMs')} x, PSS ${ratio('pssKiB')} x)`);
}

main().catch((error: unknown) => {
  console.error(`bench: ${error instanceof Error ? error.message : String(error)}`);
  process.exit(1);
});
