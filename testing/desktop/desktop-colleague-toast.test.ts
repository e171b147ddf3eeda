// A colleague's message reaches a person whose main window is closed: the person signs in in the
// real desktop client and closes its window as a window manager's close button does, a colleague
// in Chromium writes in the real chat page, the service's own notification becomes a toast, and
// a click on it brings the main window back on that conversation. Nothing is pushed by the test.
import { execFile } from 'node:child_process';
import { resolve } from 'node:path';
import { promisify } from 'node:util';
import { By, type WebDriver, type WebElement } from 'selenium-webdriver';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { launchBrowser, type TestBrowser } from '../e2e/harness/browser.ts';
import { guardLoopback } from '../e2e/harness/loopback-guard.ts';
import { WEB_DIST } from '../e2e/harness/static-site.ts';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import { colleagueIn, colleagueWrites, directConversationOfColleague } from './webdriver/colleague.ts';
import { desktopClientRun } from './webdriver/desktop-run.ts';
import { READ_CARDS } from './webdriver/notification-desktop.ts';
import { personOf, signInOnWizard, waitForPanelOf } from './webdriver/organization-flow.ts';
import { inWindowShowing } from './webdriver/other-window.ts';

vi.setConfig({ testTimeout: 240_000, hookTimeout: 180_000 });

const run = promisify(execFile);
const CLOSE_WINDOW = resolve(import.meta.dirname, 'webdriver/close_window.py');
const desktop = desktopClientRun({ tray: true, service: { webRoot: WEB_DIST } });

let browser: TestBrowser;
beforeAll(async () => {
  browser = await launchBrowser({ trustAnyCertificate: true });
  await guardLoopback(browser.context);
});
afterAll(() => browser?.close());

const colleague = () => colleagueIn(desktop.service);

async function mainWindowVisible(client: WebDriver): Promise<boolean> {
  return (await client.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.__QIRO_HOST__.invoke('plugin:window|is_visible', { label: 'main' }).then(done, () => done(null));`,
  )) as boolean;
}

// The main window's X window, found by its title among the client's shown windows.
async function closeMainWindow(): Promise<void> {
  const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '^QiroDesk$'], { env: desktop.home.environment });
  const windows = stdout.split('\n').filter(Boolean);
  if (windows.length !== 1) throw new Error(`expected one main window on screen, found ${windows.length}`);
  await run('/usr/bin/python3', [CLOSE_WINDOW, windows[0]!], { env: desktop.home.environment });
}

test("a colleague's message becomes a toast while the window is closed, and the toast opens the conversation", async () => {
  const { client, page, tray } = desktop;
  const me = personOf(desktop.service, DEMO_ORGANIZATION);
  await page.waitForPath('/auth/server-setup');
  await signInOnWizard(page, desktop.service, DEMO_ORGANIZATION);
  await waitForPanelOf(page, desktop.service, DEMO_ORGANIZATION);
  const mainHandle = await client.getWindowHandle();
  // Signed in: the tray offers to sign out of every account (the panel reads the label escaped).
  const signedInTray = () => tray!.labels().then((labels) => labels.some((label) => label.startsWith('خروج از همه حساب')));
  await expect.poll(signedInTray, { timeout: 30_000 }).toBe(true);

  await closeMainWindow();
  await expect.poll(() => mainWindowVisible(client), { timeout: 20_000 }).toBe(false);
  // Closing only hides: the tray still offers the window back and the sign-in stays.
  expect(await tray!.labels()).toEqual(expect.arrayContaining(['نمایش برنامه', 'خروج از برنامه']));
  expect(await signedInTray()).toBe(true);

  const conversationId = await directConversationOfColleague(desktop.service, me.id);
  await colleagueWrites(browser, desktop.service, conversationId, ['گزارش فردا آماده است']);

  const card = () =>
    inWindowShowing(client, mainHandle, 'notification.html', async (toast) => (await toast.executeScript(READ_CARDS)) as { title: string; text: string }[]).catch(() => []);
  await expect
    .poll(card, { timeout: 60_000 })
    .toEqual([expect.objectContaining({ title: colleague().fullName, text: expect.stringContaining('گزارش فردا آماده است') })]);
  expect(await mainWindowVisible(client)).toBe(false);

  await inWindowShowing(client, mainHandle, 'notification.html', async (toast) => {
    const found = (await toast.findElements(By.xpath(`//article[contains(., 'گزارش فردا آماده است')]//button[not(@aria-label)]`)))[0];
    if (!found) throw new Error('the toast card has no button to open it');
    // The toast window never takes focus, so the driver's own click is refused; the card gets a
    // person's click event all the same.
    await toast.executeScript('arguments[0].click();', found as WebElement);
  });
  await expect.poll(() => mainWindowVisible(client), { timeout: 20_000 }).toBe(true);
  await page.waitForPath(`/panel/chat/${conversationId}`);
  await page.waitForText('گزارش فردا آماده است');

  // Closed again, the tray's "show" brings the window back where the person left it.
  await closeMainWindow();
  await expect.poll(() => mainWindowVisible(client), { timeout: 20_000 }).toBe(false);
  await tray!.click('نمایش برنامه');
  await expect.poll(() => mainWindowVisible(client), { timeout: 20_000 }).toBe(true);
  expect(await page.path()).toBe(`/panel/chat/${conversationId}`);
});
