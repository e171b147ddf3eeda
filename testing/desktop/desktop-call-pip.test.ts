// The call's pop-out window in the real desktop client: the client's main page is the calls
// probe (the shipped pages, whose media room is the test service's stand-in), the other person
// is in Chromium with fake devices, and their camera is the stand-in's picture of one colour.
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { callMessages } from '../../web/app/calls/messages.ts';
import { callServiceOf } from '../service/areas/calls.ts';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import { launchBrowser, type TestBrowser } from '../e2e/harness/browser.ts';
import { callUsers, MEDIA_FLAGS } from '../e2e/harness/call-run.ts';
import { guardLoopback } from '../e2e/harness/loopback-guard.ts';
import { setUpServerAndSignIn } from '../e2e/harness/sign-in.ts';
import { standInCameraColour } from '../e2e/calls-probe/remote-camera.ts';
import { desktopClientRun } from './webdriver/desktop-run.ts';
import { inWindowShowing } from './webdriver/other-window.ts';
import { personOf, signInOnWizard, waitForPanelOf } from './webdriver/organization-flow.ts';

vi.setConfig({ testTimeout: 240_000, hookTimeout: 120_000 });

const CALLS_TABLE = resolve(import.meta.dirname, '../..', process.env.QIRO_BUILD_DIR ?? 'build', 'testing/desktop/calls-table');
const run = desktopClientRun({
  executable: join(CALLS_TABLE, 'qirodesk_calls_probe'),
  // The same pages serve the other person's browser.
  service: { users: callUsers(), webRoot: join(CALLS_TABLE, 'generated/pages') },
});

let browser: TestBrowser;
let peerPage: Page;
beforeAll(async () => {
  browser = await launchBrowser({ args: MEDIA_FLAGS });
  await guardLoopback(browser.context);
});
afterAll(() => browser?.close());

const people = () => {
  const me = personOf(run.service, DEMO_ORGANIZATION);
  return { me, peer: run.service.users.find((user) => user.email === 'new@demo.qiro.test')! };
};

const waitUntil = async (client: WebDriver, script: string, what: string, timeout = 90_000) => {
  try {
    await client.wait(async () => Boolean(await client.executeScript(script).catch(() => false)), timeout);
  } catch {
    throw new Error(`${what} did not happen within ${timeout} ms`);
  }
};

// The desktop calls a new group of the two; the other person answers and turns the camera on.
async function callWithCameraOn(name: string): Promise<string> {
  const { me, peer } = people();
  const group = run.service.chat.store.createGroup(me.id, { type: 'group', name, memberIds: [peer.id] });
  peerPage ??= await browser.context.newPage();
  if (!peerPage.url().includes('/panel/')) await setUpServerAndSignIn(peerPage, run.service.origin, peer);
  await run.client.executeScript('window.callsProbe.refresh(); window.callsProbe.call(arguments[0], arguments[1]);', group.id, name);
  await peerPage.getByRole('dialog', { name: callMessages.incomingTitle }).getByRole('button', { name: callMessages.answer }).click();
  await peerPage.getByTestId('call-dialog').getByRole('button', { name: callMessages.cameraOn }).click();
  await waitUntil(
    run.client,
    `return document.querySelector('[data-testid="call-dialog"] [data-identity="${peer.id}"] video')?.readyState >= 2;`,
    "the other person's picture in the desktop's call",
  );
  return group.id;
}

// Each test leaves no call behind, so that the next one's ring is an ordinary one; a failure
// inside is reported, not the leaving after it.
async function inCall(name: string, body: () => Promise<void>) {
  const conversationId = await callWithCameraOn(name);
  await body();
  await hangUp(conversationId);
}

async function hangUp(conversationId: string) {
  await run.client.executeScript(`document.querySelector('[data-testid="call-dialog"] button[aria-label="${callMessages.leaveCall}"]')?.click();`);
  const leave = peerPage.getByRole('button', { name: callMessages.leaveCall }).first();
  if (await leave.count()) await leave.click();
  await expect.poll(() => callServiceOf(run.service.chat).roomOf(conversationId), { timeout: 20_000 }).toBeUndefined();
}

// The client keeps its sign-in across a restart; a first start signs in on the wizard.
async function signedIn() {
  await run.client.wait(async () => ['/auth/server-setup', '/panel/chat'].includes(await run.page.path().catch(() => '')), 20_000);
  if ((await run.page.path()) === '/auth/server-setup') await signInOnWizard(run.page, run.service, DEMO_ORGANIZATION);
  await waitForPanelOf(run.page, run.service, DEMO_ORGANIZATION);
}

async function pressInMain(label: string) {
  await (await run.page.named('button', label)).click();
}

// Runs `read` in the pop-out window, back in the main window after.
async function inPopOut<T>(read: (client: WebDriver) => Promise<T>): Promise<T> {
  return inWindowShowing(run.client, await run.client.getWindowHandle(), 'call-mini.html', read);
}

// The middle pixel of the pop-out's picture of `identity`, or null while none is drawn.
const FRAME_COLOUR = `
  const canvas = document.querySelector('[data-testid="call-pip-frame"][data-frame-key="' + arguments[0] + ':camera"]');
  if (!canvas || !canvas.width) return null;
  return [...canvas.getContext('2d').getImageData(canvas.width >> 1, canvas.height >> 1, 1, 1).data.slice(0, 3)];
`;

test('popping the call out shows the other person’s picture in the pop-out window, and going back returns the call to the main window', async () => {
  await signedIn();
  const { peer } = people();
  await inCall('پنجرهٔ شناور', async () => {
    await pressInMain(callMessages.popOut);
    await waitUntil(run.client, `return !document.querySelector('[data-testid="call-dialog"]');`, 'the call leaving the main window');

    // The picture is drawn once its middle pixel is the stand-in's colour; a frame drawn before
    // the first picture arrived is black.
    const expected = standInCameraColour(peer.id);
    const near = (seen: number[] | null) => seen !== null && expected.every((channel, index) => Math.abs(seen[index]! - channel) < 24);
    await expect
      .poll(async () => near(await inPopOut((client) => client.executeScript(FRAME_COLOUR, peer.id) as Promise<number[] | null>)), {
        timeout: 60_000,
        message: `the pop-out's picture shows the colour ${String(expected)}`,
      })
      .toBe(true);
    expect(await inPopOut((client) => client.executeScript('return document.visibilityState'))).toBe('visible');

    await inPopOut(async (client) => {
      await client.findElement(By.css(`button[aria-label="${callMessages.backToCall}"]`)).click();
    });
    await waitUntil(run.client, `return Boolean(document.querySelector('[data-testid="call-dialog"] [data-identity="${peer.id}"]'));`, 'the call coming back');
    await expect.poll(() => inPopOut((client) => client.executeScript('return document.visibilityState')), { timeout: 20_000 }).toBe('hidden');
  });
});

test('a pop-out window whose page never starts gives the call back to the main window', async () => {
  await run.restartClient(join(CALLS_TABLE, 'qirodesk_calls_probe_never_ready'));
  await signedIn();
  await inCall('پنجره‌ای که آماده نمی‌شود', async () => {
    // Again: the window now exists, but it never started either.
    for (const attempt of ['first', 'second']) {
      await pressInMain(callMessages.popOut);
      await waitUntil(run.client, `return !document.querySelector('[data-testid="call-dialog"]');`, `the call leaving the main window (${attempt})`);
      const left = Date.now();
      await waitUntil(run.client, `return Boolean(document.querySelector('[data-testid="call-dialog"] button[aria-label="${callMessages.popOut}"]'));`, `the call coming back (${attempt})`, 60_000);
      expect(Date.now() - left).toBeGreaterThan(5_000);
    }
  });
});
