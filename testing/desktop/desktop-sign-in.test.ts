// The real desktop client, driven by WebDriver under the virtual display against the test
// service: a newcomer signs in to the demo organisation, adds the second one, switches between
// them, quits from the tray, starts again still signed in to both, and signs out of each.
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import type { WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { DEMO_ORGANIZATION, SECOND_ORGANIZATION, type DemoOrganization } from '../service/demo.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { CLIENT_EXECUTABLE, makeClientHome, startDesktopDriver, WEBKIT_WEBDRIVER, type ClientHome, type DesktopDriver } from './webdriver/desktop-driver.ts';
import { openUserMenu as openMenu, signInOnWizard as signInWith, waitForPanelOf as waitForPanel } from './webdriver/organization-flow.ts';
import { DesktopPage } from './webdriver/page.ts';
import { startTrayPanel, type TrayPanel } from './webdriver/tray-panel.ts';

const run = promisify(execFile);
vi.setConfig({ testTimeout: 120_000, hookTimeout: 60_000 });
// A picture of the signed-in panel for a person to look at; only taken when asked for.
const shots = process.env.QIRO_SCREENSHOT_DIR;

let service: TestService;
let home: ClientHome;
let tray: TrayPanel;
let driver: DesktopDriver;
let client: WebDriver;
let page: DesktopPage;

beforeAll(async () => {
  if (!process.env.DISPLAY || !process.env.DBUS_SESSION_BUS_ADDRESS) {
    throw new Error('the desktop test needs a display and a session bus: run it under scripts/with-desktop-session.sh');
  }
  for (const needed of [WEBKIT_WEBDRIVER, CLIENT_EXECUTABLE]) {
    if (!existsSync(needed)) throw new Error(`${needed} is missing (scripts/setup.sh, scripts/build.sh)`);
  }
  if (shots) await mkdir(shots, { recursive: true });
  home = await makeClientHome({});
  const certificatePath = join(home.root, 'test-service-certificate.pem');
  service = await startTestService({ port: 0, httpsPort: 0, certificatePath });
  home.environment.QIRO_DEV_CERTIFICATE = certificatePath;
  home.environment.QIRO_DEV_DISCOVERY_ORIGIN = service.httpsOrigin!;
  tray = await startTrayPanel(home.environment);
  driver = await startDesktopDriver(home);
  client = await driver.startClient();
  page = new DesktopPage(client);
});

afterAll(async () => {
  await endSession(client);
  await driver?.stop();
  tray?.stop();
  await service?.close();
  await home?.remove();
});

const signInOnWizard = (organization: DemoOrganization) => signInWith(page, service, organization);
const waitForPanelOf = (organization: DemoOrganization) => waitForPanel(page, service, organization);

async function openUserMenu(organization: DemoOrganization): Promise<void> {
  await openMenu(page, service, organization);
  if (shots) await page.screenshot(join(shots, `user-menu-${organization.domain}.png`));
}

async function switchTo(from: DemoOrganization, to: DemoOrganization): Promise<void> {
  await openUserMenu(from);
  await page.press(to.title, '[role="menuitem"]');
  await waitForPanelOf(to);
}

// Ends a session whose client may be gone already; the driver answers that at once or never.
async function endSession(session: WebDriver | undefined): Promise<void> {
  await Promise.race([session?.quit().catch(() => {}), new Promise((done) => setTimeout(done, 5_000))]);
}

// The shell holds its single-instance lock until the process has ended.
async function waitForClientToEnd(): Promise<void> {
  await expect
    .poll(async () => run('flock', ['--nonblock', home.lockFile, 'true']).then(() => true, () => false), { timeout: 20_000 })
    .toBe(true);
}

describe('the desktop client against the test service', () => {
  test('a newcomer types the demo domain and signs in with the printed password', async () => {
    await page.waitForPath('/auth/server-setup');
    await signInOnWizard(DEMO_ORGANIZATION);
    await waitForPanelOf(DEMO_ORGANIZATION);
    // Discovery and sign-in went to the service's https address, from the host's own pages.
    const discovery = service.requests.find((request) => request.path === '/api/runtime-config');
    expect(discovery).toMatchObject({ listener: 'https', origin: 'qiro://localhost', search: `?domain=${DEMO_ORGANIZATION.domain}` });
    const signIns = service.requests.filter((request) => request.path === '/v1/auth/login');
    expect(signIns.length).toBeGreaterThan(0);
    expect(signIns.every((request) => request.listener === 'https')).toBe(true);
    if (shots) await page.screenshot(join(shots, 'desktop-panel.png'));
  });

  test('a reload keeps the person signed in', async () => {
    await client.navigate().refresh();
    await waitForPanelOf(DEMO_ORGANIZATION);
  });

  test('the second organisation is added from the user menu and each keeps its session', async () => {
    await openUserMenu(DEMO_ORGANIZATION);
    await page.press('افزودن سرور', 'button, [role="menuitem"]');
    await page.named('[role="dialog"] h2, [role="dialog"] [id]', 'افزودن سرور');
    await signInOnWizard(SECOND_ORGANIZATION);
    await waitForPanelOf(SECOND_ORGANIZATION);
    expect(await page.storageKeys('qiro-desk.session')).toEqual([
      `qiro-desk.session:${DEMO_ORGANIZATION.domain}`,
      `qiro-desk.session:${SECOND_ORGANIZATION.domain}`,
    ]);
    await switchTo(SECOND_ORGANIZATION, DEMO_ORGANIZATION);
    await switchTo(DEMO_ORGANIZATION, SECOND_ORGANIZATION);
  });

  test('quit from the tray, start again: still signed in to both', async () => {
    await tray.click('خروج از برنامه');
    await waitForClientToEnd();
    await endSession(client);
    client = await driver.startClient();
    page = new DesktopPage(client);
    await waitForPanelOf(SECOND_ORGANIZATION);
    await switchTo(SECOND_ORGANIZATION, DEMO_ORGANIZATION);
  });

  test('signing out moves to the other organisation, still signed in there; the last sign-out leads to the sign-in page', async () => {
    await openUserMenu(DEMO_ORGANIZATION);
    await page.press(`خروج از ${DEMO_ORGANIZATION.title}`, '[role="menuitem"]');
    await waitForPanelOf(SECOND_ORGANIZATION);
    expect(await page.storageKeys('qiro-desk.session')).toEqual([`qiro-desk.session:${SECOND_ORGANIZATION.domain}`]);

    await openUserMenu(SECOND_ORGANIZATION);
    await page.press(`خروج از ${SECOND_ORGANIZATION.title}`, '[role="menuitem"]');
    await page.waitForText('ورود به حساب کاربری');
    expect(await page.storageKeys('qiro-desk.session')).toEqual([]);
  });
});
