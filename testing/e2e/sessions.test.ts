// Sign-in state and organisations in a real browser against the test service, through the
// application's own authentication context on a probe page.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { ERROR_CODE_MESSAGES } from '../../web/app/contracts/messages.ts';
import type { StoredSession } from '../../web/app/session/session-store.ts';
import { sessionMessages } from '../../web/app/session/messages.ts';
import { PROVIDER_RETURN_PATH } from '../service/areas/auth.ts';
import { DEMO_ORGANIZATION, SECOND_ORGANIZATION } from '../service/demo.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback, type LoopbackGuard } from './harness/loopback-guard.ts';
import { buildProbe } from './harness/probe-build.ts';

// Any path without a file extension is the probe page, as the service serves a web application.
const PROBE_PAGE = '/probe';

let service: TestService;
let browser: TestBrowser;
let guard: LoopbackGuard;
let pages: Page[] = [];

beforeAll(async () => {
  // The probe stands in for the application's pages, served by the service on its own origin, so
  // the sign-in provider's way back (a redirect to the password page) lands on it too.
  const [probeDir, launched] = await Promise.all([buildProbe('session-probe', '/'), launchBrowser()]);
  browser = launched;
  service = await startTestService({ webRoot: probeDir });
  guard = await guardLoopback(browser.context);
});
afterAll(async () => {
  await browser?.close();
  await service?.close();
});
beforeEach(async () => {
  for (const page of pages) await page.close();
  pages = [];
  service.faults.clear();
  service.sessions.accessTokenTtlSeconds = 900;
});

const person = (email: string) => service.users.find((user) => user.email === email)!;
const demo = () => person('demo@demo.qiro.test');
const second = () => person('person@second.qiro.test');

async function ready(page: Page) {
  await page.waitForFunction(() => window.sessionProbe !== undefined && document.querySelector('#state')?.textContent === 'ready');
}

async function openProbe(): Promise<Page> {
  const page = await browser.context.newPage();
  pages.push(page);
  await page.goto(`${service.origin}${PROBE_PAGE}`);
  await ready(page);
  return page;
}

// A first tab on empty storage.
async function freshProbe(): Promise<Page> {
  const page = await openProbe();
  await page.evaluate(() => {
    localStorage.clear();
    sessionStorage.clear();
  });
  await page.reload();
  await ready(page);
  return page;
}

async function shows(page: Page, selector: string, text: string) {
  await page.waitForFunction(([where, wanted]) => document.querySelector(where!)?.textContent === wanted, [selector, text]);
}

const login = (page: Page, email: string, password: string) =>
  page.evaluate(([user, secret]) => window.sessionProbe!.login(user!, secret!), [email, password]);
const storedSession = (page: Page) => page.evaluate(() => window.sessionProbe!.session()) as Promise<StoredSession | null>;
const me = (page: Page) => page.evaluate(() => window.sessionProbe!.me());
const apiCalls = (path: string) => service.requests.filter((request) => request.path === path && request.method !== 'OPTIONS');

// Starts work that reloads the page and waits for the new page to be ready.
async function reloadingBy(page: Page, work: () => Promise<unknown>) {
  const loaded = page.waitForEvent('load');
  await work().catch(() => undefined);
  await loaded;
  await ready(page);
}

describe('signing in with a password', () => {
  test('signs in, and after a reload the person is still signed in with the profile loaded', async () => {
    const page = await freshProbe();
    expect(await login(page, demo().email, demo().password)).toBeNull();
    await shows(page, '#who', demo().id);
    const session = await storedSession(page);
    expect(session).toMatchObject({ user: { id: demo().id, email: demo().email } });

    service.requests.length = 0;
    await page.reload();
    await ready(page);
    await shows(page, '#who', demo().id);
    await shows(page, '#name', demo().fullName!);
    expect(apiCalls('/v1/me').map((request) => request.authorization)).toEqual([`Bearer ${session?.access_token}`]);
    expect(apiCalls('/v1/auth/login')).toEqual([]);
  });

  test("a wrong password shows the sign-in's text, another refusal the service's code text", async () => {
    const page = await freshProbe();
    expect(await login(page, demo().email, 'not the password')).toBe(sessionMessages.wrongCredentials);
    await shows(page, '#error', 'ایمیل/شماره موبایل یا رمز عبور اشتباه است.');
    service.faults.failNext({ path: '/v1/auth/login', code: 'RATE_LIMITED' });
    expect(await login(page, demo().email, demo().password)).toBe(ERROR_CODE_MESSAGES.RATE_LIMITED);
    await shows(page, '#error', ERROR_CODE_MESSAGES.RATE_LIMITED);
    expect(await storedSession(page)).toBeNull();
    await shows(page, '#who', 'nobody');
    // A refused sign-in is never answered by a refresh.
    expect(apiCalls('/v1/auth/refresh')).toEqual([]);
  });
});

describe('two tabs', () => {
  test('the second tab sees the sign-in and the sign-out', async () => {
    const first = await freshProbe();
    const other = await openProbe();
    await shows(other, '#who', 'nobody');
    expect(await login(first, demo().email, demo().password)).toBeNull();
    await shows(other, '#who', demo().id);
    await shows(other, '#name', demo().fullName!);

    const token = (await storedSession(first))?.access_token;
    service.requests.length = 0;
    await first.evaluate(() => window.sessionProbe!.logout());
    await shows(other, '#who', 'nobody');
    await shows(first, '#who', 'nobody');
    expect(await storedSession(other)).toBeNull();
    expect(apiCalls('/v1/auth/logout').map((request) => request.authorization)).toEqual([`Bearer ${token}`]);
    const after = await fetch(`${service.origin}/v1/me`, { headers: { Authorization: `Bearer ${token}` } });
    expect(after.status).toBe(401);
  });

  test('a session that expires in the background is refreshed once for both tabs', async () => {
    // Tokens issued now expire 96 s after, so the client counts them as expiring 6 s later, time
    // enough for both tabs to load the profile before.
    service.sessions.accessTokenTtlSeconds = 96;
    const first = await freshProbe();
    const other = await openProbe();
    expect(await login(first, demo().email, demo().password)).toBeNull();
    await shows(other, '#name', demo().fullName!);
    await shows(first, '#name', demo().fullName!);
    service.sessions.accessTokenTtlSeconds = 900;
    const old = await storedSession(first);
    await first.waitForFunction(
      () => Date.now() / 1000 >= JSON.parse(localStorage.getItem('qiro-desk.session') ?? '{}').expires_at - 90,
      undefined,
      { polling: 200, timeout: 15_000 },
    );

    service.requests.length = 0;
    expect(await me(first)).toMatchObject({ id: demo().id });
    await other.waitForFunction((token) => {
      const stored = JSON.parse(localStorage.getItem('qiro-desk.session') ?? 'null');
      return stored && stored.access_token !== token;
    }, old?.access_token);
    expect(await me(other)).toMatchObject({ id: demo().id });
    // The other tab reloads the profile for the session it was told of; give it the time.
    await other.waitForTimeout(800);

    const renewed = await storedSession(first);
    expect(renewed?.access_token).not.toBe(old?.access_token);
    expect(await storedSession(other)).toEqual(renewed);
    expect(apiCalls('/v1/auth/refresh')).toHaveLength(1);
    const bearers = new Set(apiCalls('/v1/me').map((request) => request.authorization));
    expect(bearers).toEqual(new Set([`Bearer ${renewed?.access_token}`]));
  }, 60_000);
});

describe('organisations', () => {
  test('two organisations are kept and switching between them keeps each one its session', async () => {
    const page = await freshProbe();
    await page.evaluate((domain) => window.sessionProbe!.prepareServer(domain), DEMO_ORGANIZATION.domain);
    expect(await login(page, demo().email, demo().password)).toBeNull();
    await page.evaluate((id) => window.sessionProbe!.keepActiveServer(id), demo().id);
    const demoToken = (await storedSession(page))?.access_token;

    await page.evaluate((domain) => window.sessionProbe!.prepareServer(domain), SECOND_ORGANIZATION.domain);
    await shows(page, '#who', 'nobody');
    expect(await login(page, second().email, second().password)).toBeNull();
    await page.evaluate((id) => window.sessionProbe!.keepActiveServer(id), second().id);
    const secondToken = (await storedSession(page))?.access_token;
    expect(secondToken).not.toBe(demoToken);

    const servers = await page.evaluate(() => window.sessionProbe!.servers());
    expect(servers.activeId).toBe(SECOND_ORGANIZATION.domain);
    expect(servers.profiles.map((profile) => [profile.id, profile.appEnvTitle, profile.lastUserId])).toEqual([
      [DEMO_ORGANIZATION.domain, DEMO_ORGANIZATION.title, demo().id],
      [SECOND_ORGANIZATION.domain, SECOND_ORGANIZATION.title, second().id],
    ]);

    await reloadingBy(page, () => page.evaluate((id) => window.sessionProbe!.switchTo(id), DEMO_ORGANIZATION.domain));
    await shows(page, '#who', demo().id);
    expect(await page.title()).toBe(`QiroDesk | ${DEMO_ORGANIZATION.title}`);
    expect((await storedSession(page))?.access_token).toBe(demoToken);
    expect(await me(page)).toMatchObject({ email: demo().email });
    expect(await page.evaluate(() => localStorage.getItem('qiro-desk:desktop-tenant-domain'))).toBe(DEMO_ORGANIZATION.domain);

    await reloadingBy(page, () => page.evaluate((id) => window.sessionProbe!.switchTo(id), SECOND_ORGANIZATION.domain));
    await shows(page, '#who', second().id);
    expect((await storedSession(page))?.access_token).toBe(secondToken);
    expect(await me(page)).toMatchObject({ email: second().email });
    const parked = await page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null'), `qiro-desk.session:${DEMO_ORGANIZATION.domain}`);
    expect(parked?.access_token).toBe(demoToken);
  });
});

describe('the sign-in provider', () => {
  test("goes to the provider and back, and signs in with this tab's proof key", async () => {
    const page = await freshProbe();
    const loaded = page.waitForURL((url) => url.pathname === PROVIDER_RETURN_PATH && url.searchParams.has('code'));
    await page.evaluate(() => window.sessionProbe!.loginWithProvider()).catch(() => undefined);
    await loaded;
    await ready(page);
    const state = new URL(page.url()).searchParams.get('state');
    expect(await page.evaluate((key) => sessionStorage.getItem(key), `qiro-desk.oauth:${state}`)).toMatch(/^[0-9a-f]{64}$/);
    expect(await page.evaluate(() => window.sessionProbe!.finishProviderSignIn())).toBeNull();
    await shows(page, '#who', demo().id);
    expect(await page.evaluate((key) => sessionStorage.getItem(key), `qiro-desk.oauth:${state}`)).toBeNull();
    // The same answer a second time finds no verifier.
    expect(await page.evaluate(() => window.sessionProbe!.finishProviderSignIn())).toBe('Start Google sign-in in this browser first.');
  });
});

test('no request left 127.0.0.1', () => {
  expect(guard.requested.length).toBeGreaterThan(0);
  expect(guard.refused).toEqual([]);
  for (const address of guard.requested) expect(new URL(address).hostname).toBe('127.0.0.1');
});
