// The message list's scroll through a 10,000-message conversation in the real desktop client,
// driven through WebKitWebDriver: the time from the click on the conversation to its newest
// message on screen, then the frame times while scrolling from the newest message to the oldest,
// the frames over 50 ms (WebKit reports no long frames of its own: counted from the frame times)
// and how the frame time grows from the first to the last thousand messages loaded. Several
// builds of the client (QIRO_BENCH_EXECUTABLES, separated by ':'; the built one by default) take
// turns over the rounds on one home. Prints each round and the medians; asserts nothing.
// Run: bash scripts/with-desktop-session.sh npx tsx testing/desktop/bench-chat-list.ts
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { BAND, frameFigures, MESSAGES, ms, percentile, SCROLL_STEP_PX, type FrameFigures } from '../bench/list-figures.ts';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import { seedLongHistory } from '../service/areas/chat-seed.ts';
import { startTestService } from '../service/server.ts';
import { CLIENT_EXECUTABLE, makeClientHome, startDesktopDriver } from './webdriver/desktop-driver.ts';
import { endSession } from './webdriver/desktop-run.ts';
import { personOf, signInOnWizard, waitForPanelOf } from './webdriver/organization-flow.ts';
import { DesktopPage } from './webdriver/page.ts';

// QIRO_BENCH_OPEN_ONLY: only the opening, over more rounds.
const OPEN_ONLY = Boolean(process.env.QIRO_BENCH_OPEN_ONLY);
const ROUNDS = OPEN_ONLY ? 4 : 2;
const EXECUTABLES = (process.env.QIRO_BENCH_EXECUTABLES ?? CLIENT_EXECUTABLE).split(':').filter(Boolean);

interface Figures extends FrameFigures {
  openMs: number;
  over50: number;
}

// The same open and scroll as the browser benchmark's, in one script each.
async function measure(client: WebDriver, conversationId: string, ids: readonly string[]): Promise<Figures> {
  await client.manage().setTimeouts({ script: 900_000 });
  const openMs = (await client.executeAsyncScript(
    `const [target, message, done] = arguments;
     const started = performance.now();
     document.querySelector('[data-slot="conversation-list"] [data-conversation-id="' + target + '"]').click();
     const frame = () => {
       const row = document.querySelector('[data-message-id="' + message + '"]');
       if (row && row.getBoundingClientRect().height > 0) done(performance.now() - started);
       else requestAnimationFrame(frame);
     };
     requestAnimationFrame(frame);`,
    conversationId,
    ids.at(-1),
  )) as number;
  if (OPEN_ONLY) return { openMs, ...frameFigures([{ time: 0, loaded: 0 }]), over50: 0 };
  const frames = (await client.executeAsyncScript(
    `const [ids, step, done] = arguments;
     const positions = new Map(ids.map((id, index) => [id, index]));
     const scroller = document.querySelector('[data-slot="conversation-view"] [data-virtuoso-scroller="true"]');
     const frames = [];
     let last = performance.now();
     const started = last;
     const frame = () => {
       const now = performance.now();
       const top = scroller.querySelector('[data-message-id]')?.dataset.messageId;
       frames.push([now - last, ids.length - (top ? (positions.get(top) ?? ids.length) : ids.length)]);
       last = now;
       if (scroller.querySelector('[data-message-id="' + ids[0] + '"]') || now - started > 800000) return done(frames);
       scroller.scrollTop -= step;
       requestAnimationFrame(frame);
     };
     scroller.scrollTop -= step;
     requestAnimationFrame(frame);`,
    ids,
    SCROLL_STEP_PX,
  )) as [number, number][];
  const drawn = frames.slice(1).map(([time, loaded]) => ({ time, loaded }));
  return { openMs, ...frameFigures(drawn), over50: drawn.filter((frame) => frame.time > 50).length };
}

const home = await makeClientHome({});
const certificatePath = join(home.root, 'test-service-certificate.pem');
const service = await startTestService({ port: 0, httpsPort: 0, certificatePath });
home.environment.QIRO_DEV_CERTIFICATE = certificatePath;
home.environment.QIRO_DEV_DISCOVERY_ORIGIN = service.httpsOrigin!;
const driver = await startDesktopDriver(home);
let client: WebDriver | undefined;
try {
  const me = personOf(service, DEMO_ORGANIZATION);
  const peer = service.users.find((user) => user.id !== me.id)!;
  const store = service.chat.store;
  const conversationId = store.createGroup(me.id, { type: 'group', name: 'تاریخچه بلند', memberIds: [peer.id] }).id;
  const { ids } = seedLongHistory(store, conversationId, [me.id, peer.id], MESSAGES);
  const results = new Map<string, Figures[]>(EXECUTABLES.map((executable) => [executable, []]));
  let signedIn = false;
  for (let round = 0; round < ROUNDS; round++) {
    const order = round % 2 === 0 ? EXECUTABLES : [...EXECUTABLES].reverse();
    for (const executable of order) {
      await endSession(client);
      client = await driver.startClient(executable);
      const page = new DesktopPage(client);
      if (!signedIn) {
        await page.waitForPath('/auth/server-setup');
        await signInOnWizard(page, service, DEMO_ORGANIZATION);
        signedIn = true;
      }
      await waitForPanelOf(page, service, DEMO_ORGANIZATION);
      await client.wait(async () => (await client!.findElements(By.css(`[data-slot="conversation-list"] [data-conversation-id="${conversationId}"]`))).length > 0, 60_000);
      const figures = await measure(client, conversationId, ids);
      results.get(executable)!.push(figures);
      console.log(
        `round ${round + 1} ${executable}: open ${ms(figures.openMs)}; ${figures.frames} frames, p50 ${ms(figures.p50)}, p95 ${ms(figures.p95)}, worst ${ms(figures.worst)}, ` +
          `${figures.over50} over 50 ms; p95 first ${BAND} loaded ${ms(figures.firstBandP95)}, last ${BAND} ${ms(figures.lastBandP95)}`,
      );
    }
  }
  console.log(`\nmedians of ${ROUNDS} rounds, ${MESSAGES} messages`);
  for (const [executable, rounds] of results) {
    const mid = (key: keyof Figures) => percentile(rounds.map((figures) => figures[key]), 0.5);
    console.log(
      `${executable}: open ${ms(mid('openMs'))}, frame p50 ${ms(mid('p50'))}, p95 ${ms(mid('p95'))}, worst ${ms(mid('worst'))}, ${mid('over50')} frames over 50 ms, ` +
        `p95 growth ${ms(mid('firstBandP95'))} → ${ms(mid('lastBandP95'))}`,
    );
  }
} finally {
  await endSession(client);
  await driver.stop();
  await service.close();
  await home.remove();
}
