// One test file's run of the real desktop client: a test service over https that the client
// trusts, the client's own home, optionally a tray panel, and the WebDriver session. Started
// before the file's tests, ended after; `client` and `page` change when a test restarts the client.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import type { WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll } from 'vitest';
import type { ServiceArea } from '../../service/routing.ts';
import { startTestService, type TestService, type TestServiceOptions } from '../../service/server.ts';
import { CLIENT_EXECUTABLE, makeClientHome, startDesktopDriver, WEBKIT_WEBDRIVER, type ClientHome, type DesktopDriver } from './desktop-driver.ts';
import { DesktopPage } from './page.ts';
import { startTrayPanel, type TrayPanel } from './tray-panel.ts';

export interface DesktopRun {
  service: TestService;
  home: ClientHome;
  tray: TrayPanel | null;
  driver: DesktopDriver;
  client: WebDriver;
  page: DesktopPage;
  // Ends the client and starts it again, or another build of it, on the same home.
  restartClient(executable?: string): Promise<void>;
}

export interface DesktopRunOptions {
  areas?: ServiceArea[];
  // More of the test service: its organisations and people, the pages it serves to a browser.
  service?: Pick<TestServiceOptions, 'organizations' | 'users' | 'webRoot' | 'accessTokenTtlSeconds'>;
  // Another build of the client than the shipped one.
  executable?: string;
  tray?: boolean;
  // Runs once the service is up and before the client starts: more of the client's environment.
  prepare?(home: ClientHome, service: TestService): Promise<void>;
}

// Ends a session whose client may be gone already; the driver answers that at once or never.
export async function endSession(session: WebDriver | undefined): Promise<void> {
  await Promise.race([session?.quit().catch(() => {}), new Promise((done) => setTimeout(done, 5_000))]);
}

export function desktopClientRun(options: DesktopRunOptions = {}): DesktopRun {
  const run = {
    tray: null,
    async restartClient(executable = options.executable) {
      await endSession(run.client);
      run.client = await run.driver.startClient(executable);
      run.page = new DesktopPage(run.client);
    },
  } as unknown as DesktopRun;
  beforeAll(async () => {
    if (!process.env.DISPLAY || !process.env.DBUS_SESSION_BUS_ADDRESS) {
      throw new Error('the desktop test needs a display and a session bus: run it in the desktop test project or under scripts/with-desktop-session.sh');
    }
    for (const needed of [WEBKIT_WEBDRIVER, CLIENT_EXECUTABLE]) {
      if (!existsSync(needed)) throw new Error(`${needed} is missing (scripts/setup.sh, scripts/build.sh)`);
    }
    run.home = await makeClientHome({});
    const certificatePath = join(run.home.root, 'test-service-certificate.pem');
    run.service = await startTestService({ port: 0, httpsPort: 0, certificatePath, ...(options.areas ? { areas: options.areas } : {}), ...options.service });
    run.home.environment.QIRO_DEV_CERTIFICATE = certificatePath;
    run.home.environment.QIRO_DEV_DISCOVERY_ORIGIN = run.service.httpsOrigin!;
    await options.prepare?.(run.home, run.service);
    if (options.tray) run.tray = await startTrayPanel(run.home.environment);
    run.driver = await startDesktopDriver(run.home);
    run.client = await run.driver.startClient(options.executable);
    run.page = new DesktopPage(run.client);
  });
  afterAll(async () => {
    await endSession(run.client);
    await run.driver?.stop();
    run.tray?.stop();
    await run.service?.close();
    await run.home?.remove();
  });
  return run;
}
