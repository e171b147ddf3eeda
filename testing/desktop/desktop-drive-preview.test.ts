// The drive's PDF preview in the real desktop client, under the host's content policy: the
// renderer's worker and decoders load from the host's own pages and the first page is drawn.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { driveMessages } from '../../web/app/drive/messages.ts';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { CLIENT_EXECUTABLE, makeClientHome, startDesktopDriver, WEBKIT_WEBDRIVER, type ClientHome, type DesktopDriver } from './webdriver/desktop-driver.ts';
import { DesktopPage } from './webdriver/page.ts';
import { startTrayPanel, type TrayPanel } from './webdriver/tray-panel.ts';

vi.setConfig({ testTimeout: 180_000, hookTimeout: 60_000 });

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
  await Promise.race([client?.quit().catch(() => {}), new Promise((done) => setTimeout(done, 5_000))]);
  await driver?.stop();
  tray?.stop();
  await service?.close();
  await home?.remove();
});

// In the page: how many pixels of the first page's canvas are not white, and what the page's
// content policy refused since the listener was added.
const READ_PREVIEW = `
  const canvas = document.querySelector('[data-page="1"] canvas');
  if (!canvas || canvas.width === 0) return null;
  const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  let inked = 0;
  for (let index = 0; index < data.length; index += 4) if (data[index] < 200 || data[index + 1] < 200 || data[index + 2] < 200) inked += 1;
  return { inked, refused: window.__refusedByPolicy ?? [] };
`;

test('a PDF opens in the preview with its first page drawn, and the content policy refuses nothing', async () => {
  await page.waitForPath('/auth/server-setup');
  const person = service.users.find((user) => user.email.endsWith(`@${DEMO_ORGANIZATION.domain}`) && !user.mustChangePassword)!;
  await page.fill('آدرس میزبان', DEMO_ORGANIZATION.domain);
  await page.press('بررسی و ورود', 'button');
  await page.waitForText('برای اتصال به این سرور وارد حساب کاربری خود شوید');
  await page.fill('نام کاربری', person.email);
  await page.fill('رمز عبور', person.password);
  await page.press('ورود', 'button[type="submit"]');
  await page.waitForPath('/panel/chat');

  await client.executeScript(`
    window.__refusedByPolicy = [];
    document.addEventListener('securitypolicyviolation', (event) => window.__refusedByPolicy.push(event.violatedDirective + ' ' + event.blockedURI));
  `);
  await client.findElement(By.css('[data-rail-item="files"]')).click();
  await page.waitForPath('/panel/files');
  await (await page.named('[role="button"]', driveMessages.open('guide.pdf'))).click();
  let preview: { inked: number; refused: string[] } | null = null;
  await client.wait(async () => {
    preview = (await client.executeScript(READ_PREVIEW)) as typeof preview;
    return preview !== null && preview.inked > 100;
  }, 30_000);
  expect(preview!.refused).toEqual([]);
});
