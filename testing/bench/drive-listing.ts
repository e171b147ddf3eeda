// Prints how the drive page handles a folder of 5,000 nodes in a real browser against the test
// service: the time from opening the folder to its first rows, the time to turn a page, and the
// frame times while its listing and the folder tree are scrolled.
// Run: npm run -w testing bench:drive (after the web build)
import { performance } from 'node:perf_hooks';
import { launchBrowser } from '../e2e/harness/browser.ts';
import { setUpServerAndSignIn } from '../e2e/harness/sign-in.ts';
import { WEB_DIST } from '../e2e/harness/static-site.ts';
import { startTestService } from '../service/server.ts';

const NODES = 5_000;
const ROUNDS = 5;

const percentile = (values: number[], share: number) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * share))] ?? 0;
const ms = (value: number) => `${value.toFixed(1)} ms`;

const service = await startTestService({ webRoot: WEB_DIST });
const browser = await launchBrowser();
try {
  const person = service.users[0]!;
  service.drive.seedFor(person.id);
  const big = service.drive.addFolder(person.id, null, 'پوشهٔ بزرگ');
  for (let index = 0; index < NODES; index++) {
    if (index % 10 === 0) service.drive.addFolder(person.id, big.id, `پوشه ${index}`);
    else service.drive.addFile(person.id, big.id, `file-${index}.txt`, 'text/plain', Buffer.from(String(index)));
  }
  const page = await browser.context.newPage();
  await setUpServerAndSignIn(page, service.origin, person);
  await page.goto(`${service.origin}/panel/files`);
  await page.locator('[data-node-id]').first().waitFor();

  // Measured inside the page: from the click to the frame that shows other rows than before.
  const timeToNewRows = (selector: string) =>
    page.evaluate(async (target) => {
      const before = document.querySelector('[data-node-id]')?.getAttribute('data-node-id') ?? null;
      const started = performance.now();
      document.querySelector<HTMLElement>(target)!.click();
      for (;;) {
        await new Promise(requestAnimationFrame);
        const now = document.querySelector('[data-node-id]')?.getAttribute('data-node-id') ?? null;
        if (now !== null && now !== before) break;
      }
      return performance.now() - started;
    }, selector);

  const firstRows: number[] = [];
  const fullLoads: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    await page.goto(`${service.origin}/panel/files`);
    await page.locator('[data-node-id]').first().waitFor();
    firstRows.push(await timeToNewRows('[aria-label="باز کردن پوشهٔ بزرگ"]'));
    const started = performance.now();
    await page.reload();
    await page.locator('[data-node-id]', { hasText: 'پوشه 0' }).first().waitFor();
    fullLoads.push(performance.now() - started);
  }

  const turns: number[] = [];
  await page.getByRole('button', { name: 'صفحه بعد' }).waitFor();
  for (let turn = 0; turn < 10; turn++) {
    turns.push(await timeToNewRows('[data-slot="drive-page"] footer span:last-child > button:last-child'));
  }

  // Frame times while a scroll container is moved to its end and back, one step a frame.
  const scrollFrames = (selector: string) =>
    page.evaluate(async (target) => {
      const element = document.querySelector<HTMLElement>(target);
      if (!element) return [];
      const frames: number[] = [];
      let last = performance.now();
      for (let step = 0; step < 120; step++) {
        element.scrollTop = (step < 60 ? step : 120 - step) * (element.scrollHeight / 60);
        await new Promise(requestAnimationFrame);
        const now = performance.now();
        frames.push(now - last);
        last = now;
      }
      return frames;
    }, selector);

  const listingFrames = await scrollFrames('[data-testid="drive-listing"]');
  await page.getByRole('treeitem', { name: 'پوشهٔ بزرگ' }).getByText('پوشهٔ بزرگ').click();
  await page.locator('[data-slot="tree"] [data-slot="tree-item"]', { hasText: 'پوشه 990' }).waitFor({ timeout: 15_000 }).catch(() => undefined);
  const treeRows = await page.locator('[data-slot="tree"] [data-slot="tree-item"]').count();
  const treeFrames = await scrollFrames('[data-slot="area-sidebar-frame"] [data-radix-scroll-area-viewport]');

  console.log(`drive listing of a folder of ${NODES.toLocaleString('en')} nodes (${ROUNDS} rounds, pages of 30)`);
  console.log(`  time to first rows, opening the folder: median ${ms(percentile(firstRows, 0.5))}, worst ${ms(Math.max(...firstRows))}`);
  console.log(`  time to first rows, reloading the page there (boot and sign-in included): median ${ms(percentile(fullLoads, 0.5))}, worst ${ms(Math.max(...fullLoads))}`);
  console.log(`  page turn (10 turns): median ${ms(percentile(turns, 0.5))}, worst ${ms(Math.max(...turns))}`);
  console.log(`  listing scroll frames: p50 ${ms(percentile(listingFrames, 0.5))}, p95 ${ms(percentile(listingFrames, 0.95))}, max ${ms(Math.max(...listingFrames))}`);
  console.log(`  folder tree (${treeRows} rows) scroll frames: p50 ${ms(percentile(treeFrames, 0.5))}, p95 ${ms(percentile(treeFrames, 0.95))}, max ${ms(Math.max(0, ...treeFrames))}`);
} finally {
  await browser.close();
  await service.close();
}
