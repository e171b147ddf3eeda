// The console check of every browser test: it knows the tokens of a service the test file starts
// itself, reads the values a logged collection holds and the errors a page leaves uncaught.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startTestService, type TestService } from '../service/server.ts';
import { credentialsPrintedSinceLastCheck } from './harness/console-secrets.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';

let service: TestService;
let browser: TestBrowser;
let page: Page;
beforeAll(async () => {
  [service, browser] = await Promise.all([startTestService(), launchBrowser()]);
  page = await browser.context.newPage();
});
afterAll(async () => {
  await browser?.close();
  await service?.close();
});

// The refresh token is opaque: only knowing it as issued tells it from any other text.
const refreshToken = () => service.sessions.open(service.users[0]!.id).refreshToken;
const ISSUED = 'a token the test service issued';

test.each([
  ['printed as it is', 'console', (token: string) => console.warn('renewal failed for', token)],
  ['inside a Headers object', 'console', (token: string) => console.error('request failed', { config: { headers: new Headers({ 'x-session': token }) } })],
  ['as a Map value', 'console', (token: string) => console.error(new Map([['session', token]]))],
  ['as a Map key', 'console', (token: string) => console.error(new Map([[token, 1]]))],
  ['in a Set', 'console', (token: string) => console.log({ seen: new Set([token]) })],
  [
    'in an uncaught error',
    'pageerror',
    (token: string) => {
      setTimeout(() => {
        throw new Error(`renewal refused: ${token}`);
      });
    },
  ],
  [
    'in an unhandled rejection',
    'pageerror',
    (token: string) => {
      void Promise.reject(new Error(`renewal refused: ${token}`));
    },
  ],
] as const)('a token %s is found', async (_how, event, print) => {
  const printed = event === 'console' ? page.waitForEvent('console') : page.waitForEvent('pageerror');
  await page.evaluate(print, refreshToken());
  await printed;
  const findings = await credentialsPrintedSinceLastCheck();
  expect(findings).toHaveLength(1);
  expect(findings[0]).toContain(ISSUED);
});

test('a page that prints no credential is not reported', async () => {
  refreshToken();
  const printed = page.waitForEvent('console');
  await page.evaluate(() => console.error(new Map([['status', 'offline']]), new Headers({ accept: 'text/plain' }), new Set(['x'])));
  await printed;
  expect(await credentialsPrintedSinceLastCheck()).toEqual([]);
});
