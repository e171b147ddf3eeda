import { readFile } from 'node:fs/promises';
import { extname, join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { signInResponseSchema } from '../../web/app/contracts/auth.ts';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback, type LoopbackGuard } from './harness/loopback-guard.ts';
import { buildProbe, PROBE_BASE } from './harness/probe-build.ts';
import { WEB_DIST } from './harness/static-site.ts';

let service: TestService;
let browser: TestBrowser;
let guard: LoopbackGuard;
let probeDir: string;
let page: Page;

const TYPES: Record<string, string> = { '.html': 'text/html', '.js': 'text/javascript' };

beforeAll(async () => {
  [service, browser, probeDir] = await Promise.all([startTestService({ webRoot: WEB_DIST }), launchBrowser(), buildProbe()]);
  guard = await guardLoopback(browser.context);
  page = await browser.context.newPage();
  // The probe is handed to the page by the harness, under the service's origin.
  await page.route(`${service.origin}${PROBE_BASE}**`, async (route) => {
    const path = new URL(route.request().url()).pathname.slice(PROBE_BASE.length) || 'index.html';
    const body = await readFile(join(probeDir, path));
    await route.fulfill({ body, contentType: TYPES[extname(path)] ?? 'application/octet-stream' });
  });
});
afterAll(async () => {
  await browser?.close();
  await service?.close();
});

async function signIn() {
  const [user] = service.users;
  const response = await fetch(`${service.origin}/v1/auth/login`, {
    method: 'POST',
    body: JSON.stringify({ email: user!.email, password: user!.password }),
  });
  return signInResponseSchema.parse(await response.json());
}

function storedSession(expiresAt: number, tokens: { accessToken: string; refreshToken: string }, userId: string) {
  return JSON.stringify({ access_token: tokens.accessToken, refresh_token: tokens.refreshToken, expires_at: expiresAt, user: { id: userId } });
}

const nowSeconds = () => Math.floor(Date.now() / 1000);

test('the built app on the service origin finds the demo organisation and uses its bundled fonts', async () => {
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${service.origin}/assets/fonts/OFL.txt`);
  await page.evaluate((domain) => localStorage.setItem('qiro-desk:desktop-tenant-domain', domain), DEMO_ORGANIZATION.domain);

  await page.goto(`${service.origin}/`);
  await page.locator('#root h1').first().waitFor();
  await page.waitForFunction((title) => document.title === `QiroDesk | ${title}`, DEMO_ORGANIZATION.title);
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('qiro-desk:runtime-config') ?? 'null'));
  expect(stored).toMatchObject({ apiBaseUrl: service.origin, chatWsUrl: service.origin.replace('http', 'ws') });
  expect(service.requests).toContainEqual(
    expect.objectContaining({ method: 'GET', path: '/api/runtime-config', search: `?domain=${DEMO_ORGANIZATION.domain}` }),
  );
  expect(service.requests.some((request) => request.client !== undefined)).toBe(false);

  const faces = await page.evaluate(async () => (await document.fonts.load('700 16px iransansX')).length);
  expect(faces).toBeGreaterThan(0);
  expect(guard.requested).toContain(`${service.origin}/assets/fonts/Vazirmatn-FD-Bold.woff2`);
  expect(errors).toEqual([]);
});

test('a request with a stored session that is about to expire refreshes first and carries the new bearer token', async () => {
  const tokens = await signIn();
  await page.evaluate((value) => localStorage.setItem('qiro-desk.session', value), storedSession(nowSeconds() + 30, tokens, tokens.user.id));
  await page.goto(`${service.origin}${PROBE_BASE}index.html`);
  await page.waitForFunction(() => window.probe !== undefined);

  service.requests.length = 0;
  const profile = await page.evaluate(() => window.probe!.me());
  expect(profile).toMatchObject({ id: tokens.user.id, email: tokens.user.email });

  const [refresh, me] = service.requests.filter((request) => request.method !== 'OPTIONS');
  expect(refresh).toMatchObject({ method: 'POST', path: '/v1/auth/refresh', authorization: undefined, client: undefined });
  const session = await page.evaluate(() => window.probe!.session());
  expect(session?.access_token).not.toBe(tokens.accessToken);
  expect(session?.refresh_token).not.toBe(tokens.refreshToken);
  expect(session?.expires_at).toBeGreaterThan(nowSeconds() + 800);
  expect(me).toMatchObject({ method: 'GET', path: '/v1/me', authorization: `Bearer ${session?.access_token}` });
});

test('an access token the service no longer takes is refreshed once and the request replayed', async () => {
  const tokens = await signIn();
  await page.evaluate((value) => localStorage.setItem('qiro-desk.session', value), storedSession(nowSeconds() + 3600, tokens, tokens.user.id));
  service.sessions.expireAccessToken(tokens.accessToken);
  service.requests.length = 0;
  await page.evaluate(() => window.probe!.me());
  expect(service.requests.map((request) => `${request.method} ${request.path}`)).toEqual([
    'GET /v1/me',
    'POST /v1/auth/refresh',
    'GET /v1/me',
  ]);
  expect(service.requests[0]?.authorization).toBe(`Bearer ${tokens.accessToken}`);
  expect(service.requests[2]?.authorization).not.toBe(`Bearer ${tokens.accessToken}`);
});

test('the picture-in-picture frame keeps its style nonce placeholder and has no inline script', async () => {
  const html = await (await fetch(`${service.origin}/call-mini.html`)).text();
  expect(html).toMatch(/<html lang="fa" dir="rtl">/);
  expect(html).toContain('<style nonce="__QIRO_STYLE_NONCE__">');
  expect(html).toContain('<link rel="stylesheet" href="/assets/fonts/font.css" />');
  expect(html.match(/<script(?![^>]*\bsrc=)[^>]*>/g)).toBeNull();
  expect(html).toMatch(/<body>\s*<div id="call-pip-root"><\/div>\s*<\/body>/);
});

test('no request left 127.0.0.1', () => {
  expect(guard.requested.length).toBeGreaterThan(0);
  expect(guard.refused).toEqual([]);
  for (const address of guard.requested) expect(new URL(address).hostname).toBe('127.0.0.1');
});
