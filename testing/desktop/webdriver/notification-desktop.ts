// The desktop client signed in to both demo organisations with background notifications on,
// the test service beside it, the tray panel, a stand-in screen locker, and the toast window as
// a person sees it. Shared by the notification test and its benchmark.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { WebDriver } from 'selenium-webdriver';
import { testDelivery, testPreview, testUuid } from '../../../web/app/contracts/notifications/notification-fixtures';
import type { NotificationDelivery } from '../../../web/app/contracts/notifications/deliveries';
import { IPC_EVENTS } from '../../../web/app/contracts/notifications/window-messages';
import { NOTIFICATION_CONTROL_PATH } from '../../service/areas/notifications-control.ts';
import { DEMO_ORGANIZATION, SECOND_ORGANIZATION, type DemoOrganization } from '../../service/demo.ts';
import { startTestService, type TestService } from '../../service/server.ts';
import { CLIENT_EXECUTABLE, makeClientHome, startDesktopDriver, WEBKIT_WEBDRIVER, type ClientHome, type DesktopDriver } from './desktop-driver.ts';
import { addOrganization, personOf, signInOnWizard, waitForPanelOf } from './organization-flow.ts';
import { inWindowShowing } from './other-window.ts';
import { DesktopPage } from './page.ts';
import { startTrayPanel, type TrayPanel } from './tray-panel.ts';

const FAKE_LOCKER = resolve(import.meta.dirname, '../../../src/platform/platform_lock_probe_fake_locker.py');
export const ORGANIZATIONS = [DEMO_ORGANIZATION, SECOND_ORGANIZATION] as const;

export interface ScreenLocker {
  set(mode: 'locked' | 'unlocked'): Promise<void>;
  // Resolves once the shell's lock probe has been answered with this mode since the last set.
  answered(mode: 'locked' | 'unlocked'): Promise<void>;
  stop(): void;
}

export async function startScreenLocker(environment: NodeJS.ProcessEnv): Promise<ScreenLocker> {
  const child: ChildProcess = spawn(
    '/usr/bin/python3',
    [FAKE_LOCKER, '--address', environment.DBUS_SESSION_BUS_ADDRESS!, '--service', 'screensaver', '--report-answers'],
    { env: environment, stdio: ['pipe', 'pipe', 'inherit'] },
  );
  const lines: string[] = [];
  const waiters: (() => void)[] = [];
  let answers: string[] = [];
  const answerWaiters: (() => void)[] = [];
  let partial = '';
  child.stdout?.on('data', (chunk: Buffer) => {
    const split = (partial + chunk.toString()).split('\n');
    partial = split.pop() ?? '';
    for (const line of split.filter(Boolean)) {
      if (line.startsWith('answered ')) {
        answers.push(line.slice('answered '.length));
        for (const wake of answerWaiters.splice(0)) wake();
        continue;
      }
      lines.push(line);
      waiters.shift()?.();
    }
  });
  const nextLine = () => new Promise<void>((done) => (lines.length > 0 ? done() : waiters.push(done))).then(() => void lines.shift());
  await nextLine();
  return {
    set: async (mode) => {
      answers = [];
      child.stdin?.write(`${mode}\n`);
      await nextLine();
    },
    answered: async (mode) => {
      while (!answers.includes(mode)) await new Promise<void>((wake) => answerWaiters.push(wake));
    },
    stop: () => void child.kill('SIGTERM'),
  };
}

export interface NotificationDesktop {
  service: TestService;
  home: ClientHome;
  tray: TrayPanel;
  locker: ScreenLocker;
  driver: DesktopDriver;
  client: WebDriver;
  page: DesktopPage;
  mainHandle: string;
  // Restarts the service on the same ports with its sign-ins and notification logs.
  restartService(): Promise<void>;
  push(organization: DemoOrganization, deliveries: NotificationDelivery[]): Promise<string[]>;
  // Runs `read` in the toast window and comes back to the main window.
  inToastWindow<T>(read: (client: WebDriver) => Promise<T>): Promise<T>;
  close(): Promise<void>;
}

export function chatDelivery(organization: DemoOrganization, serial: number, changes: { conversationId?: string; excerpt?: string; reply?: boolean } = {}): NotificationDelivery {
  const conversationId = changes.conversationId ?? testUuid(serial);
  const target = { type: 'chat-conversation' as const, conversationId };
  const { avatarUrl: _avatar, ...preview } = testPreview({
    organizationName: organization.title,
    senderName: `${organization.title} sender`,
    excerpt: changes.excerpt ?? `frame ${serial}`,
  }) as Extract<NotificationDelivery['preview'], { level: 'sender-and-preview' }>;
  return testDelivery(serial, {
    eventId: crypto.randomUUID(),
    occurredAt: new Date().toISOString(),
    target,
    preview,
    actions: changes.reply ? [{ type: 'open-target', target }, { type: 'reply', target }] : [{ type: 'open-target', target }],
  });
}

export async function startNotificationDesktop(): Promise<NotificationDesktop> {
  if (!process.env.DISPLAY || !process.env.DBUS_SESSION_BUS_ADDRESS) {
    throw new Error('the desktop test needs a display and a session bus: run it in the desktop test project or under scripts/with-desktop-session.sh');
  }
  for (const needed of [WEBKIT_WEBDRIVER, CLIENT_EXECUTABLE]) {
    if (!existsSync(needed)) throw new Error(`${needed} is missing (scripts/setup.sh, scripts/build.sh)`);
  }
  const home = await makeClientHome({});
  const certificatePath = join(home.root, 'test-service-certificate.pem');
  let service = await startTestService({ port: 0, httpsPort: 0, certificatePath });
  const ports = { http: Number(new URL(service.origin).port), https: Number(new URL(service.httpsOrigin!).port) };
  home.environment.QIRO_DEV_CERTIFICATE = certificatePath;
  home.environment.QIRO_DEV_DISCOVERY_ORIGIN = service.httpsOrigin!;
  const locker = await startScreenLocker(home.environment);
  const tray = await startTrayPanel(home.environment);
  const driver = await startDesktopDriver(home);
  const client = await driver.startClient();
  const page = new DesktopPage(client);
  const mainHandle = await client.getWindowHandle();

  await page.waitForPath('/auth/server-setup');
  await signInOnWizard(page, service, DEMO_ORGANIZATION);
  await waitForPanelOf(page, service, DEMO_ORGANIZATION);
  await addOrganization(page, service, DEMO_ORGANIZATION, SECOND_ORGANIZATION);
  // The settings page turns background notifications on in the end; until then the test does
  // what its switch will do.
  await client.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const host = window.__QIRO_HOST__;
     (async () => {
       for (const profile of await host.invoke('list_notification_profiles')) {
         await host.invoke('upsert_notification_profile', { profile: { ...profile, backgroundEnabled: true } });
       }
       await host.emitTo('notification-service', arguments[0], { version: 1, type: 'profiles-changed' });
     })().then(() => done(null), (error) => done(String(error)));`,
    IPC_EVENTS.mainToService,
  );
  const desktop: NotificationDesktop = {
    get service() {
      return service;
    },
    home,
    tray,
    locker,
    driver,
    client,
    page,
    mainHandle,
    async restartService() {
      const { sessions, notifications, users, certificate } = service;
      await service.close();
      service = await startTestService({ port: ports.http, httpsPort: ports.https, certificatePath, certificate: certificate ?? undefined, sessions, notifications, users });
    },
    async push(organization, deliveries) {
      const response = await fetch(`${service.origin}${NOTIFICATION_CONTROL_PATH}/frames`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ organizationId: organization.domain, personId: personOf(service, organization).id, frames: deliveries.map((event) => ({ type: 'event', event })) }),
      });
      if (!response.ok) throw new Error(`the service refused the frames: ${response.status}`);
      return ((await response.json()) as { cursors: string[] }).cursors;
    },
    inToastWindow: (read) => inWindowShowing(client, mainHandle, 'notification.html', read),
    async close() {
      await Promise.race([client.quit().catch(() => {}), new Promise((done) => setTimeout(done, 5_000))]);
      await driver.stop();
      tray.stop();
      locker.stop();
      await service.close();
      await home.remove();
    },
  };
  for (const organization of ORGANIZATIONS) {
    const personId = personOf(service, organization).id;
    const deadline = Date.now() + 30_000;
    while (service.notifications.connectionCount(personId) === 0) {
      if (Date.now() > deadline) throw new Error(`the service window never connected ${organization.domain}`);
      await new Promise((done) => setTimeout(done, 100));
    }
  }
  return desktop;
}

// The toast cards on screen: each card's title and text.
export const READ_CARDS = `return [...document.querySelectorAll('article.toast-card')].map((card) => ({
  id: card.getAttribute('data-presentation-id'), title: card.getAttribute('aria-label'), text: card.textContent }));`;
