// One test file's call between two people in two browsers: the calls probe (whose media rooms are
// the service's stand-in) served by the test service with the call's sounds, two Chromiums with
// fake devices held to this machine, and the two people (or more). Started before the file's tests.
import { randomUUID } from 'node:crypto';
import { copyFile, mkdir } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect } from 'vitest';
import { callMessages } from '../../../web/app/calls/messages.ts';
import { callServiceOf } from '../../service/areas/calls.ts';
import { demoUsers, type DemoUser } from '../../service/demo.ts';
import { startTestService, type TestService } from '../../service/server.ts';
import { launchBrowser, type TestBrowser } from './browser.ts';
import { LOOPBACK_ONLY_FLAGS } from './loopback-guard.ts';
import { buildProbe } from './probe-build.ts';
import { setUpServerAndSignIn } from './sign-in.ts';

// Loopback candidates let the browsers of a test reach each other on a machine without a network.
// Ten camera frames a second (the fake camera's default is twenty) are plenty to tell a live
// picture from a still and halve what every browser of a call encodes, decodes and draws.
export const MEDIA_FLAGS = ['--use-fake-device-for-media-stream=fps=10', '--use-fake-ui-for-media-stream', '--autoplay-policy=no-user-gesture-required', '--allow-loopback-in-peer-connection'];
const PUBLIC_ASSETS = resolve(import.meta.dirname, '../../../web/public/assets');

export interface CallRunOptions {
  // Sound files of the application's public assets the probe plays.
  sounds: string[];
  // Scripts run in every page of both browsers, then in the second browser's pages only.
  everyPage?: (() => void)[];
  secondBrowserPage?: (() => void)[];
  // More browsers for calls of more people (each person in one browser); two by default.
  browsers?: number;
}

export interface CallRun {
  service: TestService;
  browsers: [TestBrowser, TestBrowser, ...TestBrowser[]];
  // The organisation's administrator, and a member who need not change a password first.
  admin(): DemoUser;
  member(): DemoUser;
  // Further members of the organisation, for calls of more than two.
  guests(): DemoUser[];
  // The browser's page, signed in as the person (once per browser).
  signedIn(browser: TestBrowser, person: DemoUser): Promise<Page>;
}

// The demo people, the member among them signed in without changing a password first, and two
// more of the demo organisation.
export function callUsers(): DemoUser[] {
  const users = demoUsers().map((user) => (user.email === 'new@demo.qiro.test' ? { ...user, mustChangePassword: false } : user));
  const member = users.find((user) => user.email === 'new@demo.qiro.test')!;
  const guests = ['مهمان یکم', 'مهمان دوم'].map((fullName, index) => ({
    ...member,
    id: randomUUID(),
    email: `guest${index + 1}@demo.qiro.test`,
    phone: `0912000010${index}`,
    fullName,
  }));
  return [...users, ...guests];
}

export function twoPersonCall(options: CallRunOptions): CallRun {
  const run = {
    admin: () => run.service.users.find((user) => user.email === 'demo@demo.qiro.test')!,
    member: () => run.service.users.find((user) => user.email === 'new@demo.qiro.test')!,
    guests: () => run.service.users.filter((user) => user.email.startsWith('guest')),
    async signedIn(browser, person) {
      const page = browser.context.pages()[0] ?? (await browser.context.newPage());
      if (!page.url().includes('/panel/')) await setUpServerAndSignIn(page, run.service.origin, person);
      return page;
    },
  } as CallRun;
  beforeAll(async () => {
    const probeDir = await buildProbe('calls-probe', '/');
    await mkdir(join(probeDir, 'assets'), { recursive: true });
    await Promise.all(options.sounds.map((name) => copyFile(join(PUBLIC_ASSETS, name), join(probeDir, 'assets', name))));
    run.service = await startTestService({ webRoot: probeDir, users: callUsers() });
    const launched = await Promise.all(Array.from({ length: Math.max(2, options.browsers ?? 2) }, () => launchBrowser({ args: [...MEDIA_FLAGS, ...LOOPBACK_ONLY_FLAGS] })));
    run.browsers = launched as CallRun['browsers'];
    for (const browser of run.browsers) {
      for (const script of options.everyPage ?? []) await browser.context.addInitScript(script);
    }
    for (const script of options.secondBrowserPage ?? []) await run.browsers[1].context.addInitScript(script);
  });
  afterAll(async () => {
    await Promise.all((run.browsers ?? []).map((browser) => browser.close()));
    await run.service?.close();
  });
  return run;
}

// Runs a test's body in a call, then everybody leaves so that the next call rings as an ordinary
// one. A failure inside is what is reported, not the leaving after it.
export async function thenEverybodyLeaves(run: CallRun, pages: Page[], conversationId: string, body: () => Promise<void>): Promise<void> {
  const outcome = await body().then(() => null, (error: unknown) => ({ error }));
  const leaving = async () => {
    for (const page of [...pages].reverse()) {
      await page.keyboard.press('Escape');
      const leave = page.getByRole('button', { name: callMessages.leaveCall }).first();
      if (await leave.count()) await leave.click();
    }
  };
  if (outcome) {
    await leaving().catch(() => undefined);
    throw outcome.error;
  }
  await leaving();
  await expect.poll(() => callServiceOf(run.service.chat).roomOf(conversationId), { timeout: 30_000 }).toBeUndefined();
}
