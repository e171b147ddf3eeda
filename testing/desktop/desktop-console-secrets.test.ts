// The console check sees the real client's windows: a token a window prints reaches the check
// through the client's own output, as a page's does in the browser tests.
import { expect, test, vi } from 'vitest';
import { credentialsPrintedSinceLastCheck } from '../e2e/harness/console-secrets.ts';
import { desktopClientRun } from './webdriver/desktop-run.ts';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 60_000 });

const run = desktopClientRun();

test('a token printed by the main window is found in the client console, and only that line', async () => {
  const { page, client, service } = run;
  await page.waitForPath('/auth/server-setup');
  const { refreshToken } = service.sessions.open(service.users[0]!.id);
  const marker = `printed-${Date.now()}`;
  await client.executeScript(`console.info(arguments[0], 'session', arguments[1]); console.info(arguments[0], 'nothing secret');`, marker, refreshToken);
  await expect.poll(() => run.driver.log().split('\n').filter((line) => line.includes(marker)).length).toBe(2);
  expect(await credentialsPrintedSinceLastCheck()).toEqual(['console.log on the desktop client printed a token the test service issued']);
});
