// The notification throughput burst on the browser engines' own IndexedDB, as the application's
// store runs in a page: Debian's Chromium (browser mode), and WebKitGTK's MiniBrowser (the
// desktop's engine) when a display and a session bus are there. Stream client, engine and store
// are built for production into one probe page.
// Run: npx tsx testing/bench/notification-throughput-engines.ts [events]
// (bash scripts/with-desktop-session.sh in front for WebKitGTK; the Node run calls it too:
// npx tsx web/notifications/bench/notification-throughput.ts)
import { loadavg } from 'node:os';
import { burstReport } from '../../web/notifications/bench/burst-report.ts';
import type { BurstTimes } from '../../web/notifications/bench/throughput-burst.ts';
import { makeClientHome, startDesktopDriver } from '../desktop/webdriver/desktop-driver.ts';
import { launchBrowser } from '../e2e/harness/browser.ts';
import { buildProbe } from '../e2e/harness/probe-build.ts';
import { serveWebBuild } from '../e2e/harness/static-site.ts';

// A smaller default burst than the shim's: at the engines' few hundred deliveries a second, the
// end of 10 000 would be over a minute old when its turn came and be stored without a toast.
const EVENTS = Number(process.argv[2] ?? process.env.BENCH_EVENTS ?? 2000);
const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const DATABASE = 'qiro-throughput-bench';

async function inChromium(page: string): Promise<BurstTimes> {
  const browser = await launchBrowser();
  try {
    const tab = await browser.context.newPage();
    await tab.goto(page);
    await tab.waitForFunction(() => window.runThroughputBurst !== undefined);
    return await tab.evaluate(([events, databaseName]) => window.runThroughputBurst!(events, databaseName), [EVENTS, DATABASE] as const);
  } finally {
    await browser.close();
  }
}

async function inWebKit(page: string): Promise<BurstTimes> {
  const home = await makeClientHome({});
  const driver = await startDesktopDriver(home);
  try {
    const client = await driver.startClient(MINIBROWSER);
    await client.get(page);
    await client.wait(async () => (await client.executeScript('return window.runThroughputBurst !== undefined;')) === true, 60_000);
    await client.manage().setTimeouts({ script: 30 * 60_000 });
    const times = (await client.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.runThroughputBurst(arguments[0], arguments[1]).then(done, (error) => done({ error: String(error) }));`,
      EVENTS,
      DATABASE,
    )) as BurstTimes | { error: string };
    await client.quit();
    if ('error' in times) throw new Error(`the WebKitGTK run failed: ${times.error}`);
    return times;
  } finally {
    await driver.stop();
    await home.remove();
  }
}

const site = await serveWebBuild(await buildProbe('notification-throughput-probe', '/'));
try {
  const page = `${site.origin}/index.html`;
  for (const line of burstReport('Chromium IndexedDB', await inChromium(page), loadavg())) console.log(line);
  if (process.env.DISPLAY && process.env.DBUS_SESSION_BUS_ADDRESS) {
    for (const line of burstReport('WebKitGTK IndexedDB', await inWebKit(page), loadavg())) console.log(line);
  } else {
    console.log('WebKitGTK IndexedDB: not run (no display; run under scripts/with-desktop-session.sh)');
  }
} finally {
  await site.close();
}
