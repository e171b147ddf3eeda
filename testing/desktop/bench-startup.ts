// Start-up figures of the desktop client beside the same built pages in Debian chromium's app
// mode, over several runs: the time from process start to the main page's first contentful
// paint, and the proportional memory (PSS) of the whole process tree once both windows (the
// main page and the notification service page) have been idle for a while. Prints a table;
// asserts nothing.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { chmod, mkdir, mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { chromium, type Browser } from 'playwright-core';
import { serveWebBuild, type StaticSite } from '../e2e/harness/static-site.ts';

const REPOSITORY = resolve(import.meta.dirname, '../..');
const BENCH_EXECUTABLE = process.env.QIRO_BENCH_EXECUTABLE ?? join(REPOSITORY, 'build/testing/desktop/qirodesk_bench');
const CHROMIUM = ['/usr/lib/chromium/chromium', '/usr/bin/chromium'].find((path) => existsSync(path));
const CHROMIUM_FLAGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
const IDLE_MS = 5000;
const WAIT_MS = 30000;

interface Figures {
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
    await sleep(IDLE_MS);
    return { firstPaintMs: (paint.data?.epochMs ?? 0) - started, pssKiB: treePssKiB(child.pid!) };
  } finally {
    await stopGroup(child);
    await rm(home, { recursive: true, force: true });
  }
}

async function chromiumRun(site: StaticSite): Promise<Figures> {
  if (!CHROMIUM) throw new Error('Debian chromium is not installed');
  const profile = await mkdtemp(join(tmpdir(), 'qiro-bench-chromium-'));
  const port = await freePort();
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
    // The service page in a second app window of the same browser, as the desktop has it.
    spawn(CHROMIUM, [...CHROMIUM_FLAGS, `--user-data-dir=${profile}`, `--app=${site.origin}/notification-service.html`],
      { stdio: 'ignore' });
    await until(
      () => connected.contexts().flatMap((c) => c.pages()).find((p) => p.url().endsWith('/notification-service.html')),
      "chromium's service page",
    );
    await browser.close();  // disconnects; the browser keeps running
    browser = undefined;
    await sleep(IDLE_MS);
    return { firstPaintMs: firstPaint - started, pssKiB: treePssKiB(child.pid!) };
  } finally {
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
const cell = (value: number, width: number) => value.toFixed(0).padStart(width);
const mib = (kib: number) => kib / 1024;

async function main() {
  const runs = Number(process.argv[2] ?? 5);
  if (!(runs >= 1)) throw new Error('usage: bench-startup.ts [runs]');
  if (!existsSync(BENCH_EXECUTABLE)) throw new Error(`build ${BENCH_EXECUTABLE} first (bash scripts/build.sh)`);
  const site = await serveWebBuild();
  const desktop: Figures[] = [];
  const browser: Figures[] = [];
  console.log('run   desktop first paint (ms)   desktop PSS (MiB)   chromium first paint (ms)   chromium PSS (MiB)');
  try {
    for (let run = 1; run <= runs; run += 1) {
      const d = await desktopRun();
      const c = await chromiumRun(site);
      desktop.push(d);
      browser.push(c);
      console.log(`${String(run).padStart(3)}   ${cell(d.firstPaintMs, 24)}   ${cell(mib(d.pssKiB), 17)}   ` +
        `${cell(c.firstPaintMs, 25)}   ${cell(mib(c.pssKiB), 18)}`);
    }
  } finally {
    await site.close();
  }
  const m = (list: Figures[], key: keyof Figures) => median(list.map((f) => f[key]));
  console.log(`med   ${cell(m(desktop, 'firstPaintMs'), 24)}   ${cell(mib(m(desktop, 'pssKiB')), 17)}   ` +
    `${cell(m(browser, 'firstPaintMs'), 25)}   ${cell(mib(m(browser, 'pssKiB')), 18)}`);
  console.log(`desktop PSS is ${((100 * m(desktop, 'pssKiB')) / m(browser, 'pssKiB')).toFixed(0)} % of chromium's`);
}

main().catch((error: unknown) => {
  console.error(`bench: ${error instanceof Error ? error.message : String(error)}`);
  process.exit(1);
});
