// The real desktop client, driven by WebDriver under the virtual display against the test
// service: a newcomer signs in to the demo organisation, adds the second one, switches between
// them, quits from the tray, starts again still signed in to both, and signs out of each.
import { execFile } from 'node:child_process';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { describe, expect, test, vi } from 'vitest';
import { DEMO_ORGANIZATION, SECOND_ORGANIZATION, type DemoOrganization } from '../service/demo.ts';
import { desktopClientRun } from './webdriver/desktop-run.ts';
import { openUserMenu as openMenu, signInOnWizard as signInWith, waitForPanelOf as waitForPanel } from './webdriver/organization-flow.ts';

const run = promisify(execFile);
vi.setConfig({ testTimeout: 120_000, hookTimeout: 60_000 });
// A picture of the signed-in panel for a person to look at; only taken when asked for.
const shots = process.env.QIRO_SCREENSHOT_DIR;

const desktop = desktopClientRun({
  tray: true,
  prepare: async () => {
    if (shots) await mkdir(shots, { recursive: true });
  },
});

const signInOnWizard = (organization: DemoOrganization) => signInWith(desktop.page, desktop.service, organization);
const waitForPanelOf = (organization: DemoOrganization) => waitForPanel(desktop.page, desktop.service, organization);

async function openUserMenu(organization: DemoOrganization): Promise<void> {
  await openMenu(desktop.page, desktop.service, organization);
  if (shots) await desktop.page.screenshot(join(shots, `user-menu-${organization.domain}.png`));
}

async function switchTo(from: DemoOrganization, to: DemoOrganization): Promise<void> {
  await openUserMenu(from);
  await desktop.page.pressStill(to.title, '[role="menuitem"]');
  await waitForPanelOf(to);
}

// The shell holds its single-instance lock until the process has ended.
async function waitForClientToEnd(): Promise<void> {
  await expect
    .poll(async () => run('flock', ['--nonblock', desktop.home.lockFile, 'true']).then(() => true, () => false), { timeout: 20_000 })
    .toBe(true);
}

describe('the desktop client against the test service', () => {
  test('a newcomer types the demo domain and signs in with the printed password', async () => {
    await desktop.page.waitForPath('/auth/server-setup');
    await signInOnWizard(DEMO_ORGANIZATION);
    await waitForPanelOf(DEMO_ORGANIZATION);
    // Discovery and sign-in went to the service's https address, from the host's own pages.
    const discovery = desktop.service.requests.find((request) => request.path === '/api/runtime-config');
    expect(discovery).toMatchObject({ listener: 'https', origin: 'qiro://localhost', search: `?domain=${DEMO_ORGANIZATION.domain}` });
    const signIns = desktop.service.requests.filter((request) => request.path === '/v1/auth/login');
    expect(signIns.length).toBeGreaterThan(0);
    expect(signIns.every((request) => request.listener === 'https')).toBe(true);
    if (shots) await desktop.page.screenshot(join(shots, 'desktop-panel.png'));
  });

  test('a reload keeps the person signed in', async () => {
    await desktop.client.navigate().refresh();
    await waitForPanelOf(DEMO_ORGANIZATION);
  });

  test('the second organisation is added from the user menu and each keeps its session', async () => {
    await openUserMenu(DEMO_ORGANIZATION);
    await desktop.page.press('افزودن سرور', 'button, [role="menuitem"]');
    await desktop.page.named('[role="dialog"] h2, [role="dialog"] [id]', 'افزودن سرور');
    await signInOnWizard(SECOND_ORGANIZATION);
    await waitForPanelOf(SECOND_ORGANIZATION);
    expect(await desktop.page.storageKeys('qiro-desk.session')).toEqual([
      `qiro-desk.session:${DEMO_ORGANIZATION.domain}`,
      `qiro-desk.session:${SECOND_ORGANIZATION.domain}`,
    ]);
    await switchTo(SECOND_ORGANIZATION, DEMO_ORGANIZATION);
    await switchTo(DEMO_ORGANIZATION, SECOND_ORGANIZATION);
  });

  test('quit from the tray, start again: still signed in to both', async () => {
    await desktop.tray!.click('خروج از برنامه');
    await waitForClientToEnd();
    await desktop.restartClient();
    await waitForPanelOf(SECOND_ORGANIZATION);
    await switchTo(SECOND_ORGANIZATION, DEMO_ORGANIZATION);
  });

  test('signing out moves to the other organisation, still signed in there; the last sign-out leads to the sign-in page', async () => {
    await openUserMenu(DEMO_ORGANIZATION);
    await desktop.page.pressStill(`خروج از ${DEMO_ORGANIZATION.title}`, '[role="menuitem"]');
    await waitForPanelOf(SECOND_ORGANIZATION);
    expect(await desktop.page.storageKeys('qiro-desk.session')).toEqual([`qiro-desk.session:${SECOND_ORGANIZATION.domain}`]);

    await openUserMenu(SECOND_ORGANIZATION);
    await desktop.page.pressStill(`خروج از ${SECOND_ORGANIZATION.title}`, '[role="menuitem"]');
    await desktop.page.waitForText('ورود به حساب کاربری');
    expect(await desktop.page.storageKeys('qiro-desk.session')).toEqual([]);
  });
});
