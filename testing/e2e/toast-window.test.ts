// The toast window's page, built as shipped, in a real browser. A stand-in for the host's bridge
// plays the service window: it delivers window messages, records what the page sends back and
// the window operations it asks for, and answers a monitor of the test's choosing.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import type { SanitizedDisplayModel } from '../../web/app/contracts/notifications/display-models.ts';
import { testDisplayModel, testUuid } from '../../web/app/contracts/notifications/notification-fixtures.ts';
import type { HostBridge } from '../../web/desktop/host-bridge.ts';
import { toPersianDigits } from '../../web/app/format/digits.ts';
import { notificationCardMessages as text } from '../../web/notifications/cards/messages.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { serveWebBuild, type StaticSite } from './harness/static-site.ts';

interface Recorded {
  sent: { label: string; event: string; payload: { type: string; presentationId?: string; action?: string; code?: string } }[];
  calls: { command: string; args: Record<string, unknown> }[];
}

declare global {
  interface Window {
    toastHost: Recorded & { deliver(payload: unknown, source?: string): void; monitor: unknown };
  }
}

function installToastHost(monitorRecord: unknown): void {
  const listeners = new Map<number, { event: string; handler: (event: { event: string; payload: unknown; source: string | null }) => void }>();
  let next = 1;
  const recorded = {
    sent: [] as Recorded['sent'],
    calls: [] as Recorded['calls'],
    monitor: monitorRecord,
    deliver(payload: unknown, source = 'notification-service') {
      for (const listener of listeners.values()) {
        if (listener.event === 'qiro:notification-service:renderer') listener.handler({ event: listener.event, payload, source });
      }
    },
  };
  window.toastHost = recorded;
  const bridge: HostBridge = {
    async invoke(command, args = {}) {
      recorded.calls.push({ command, args });
      return command === 'plugin:window|current_monitor' ? recorded.monitor : null;
    },
    async listen(event, handler) {
      listeners.set(next, { event, handler });
      return next++;
    },
    async unlisten(_event, id) {
      listeners.delete(id);
    },
    async emit() {},
    async emitTo(label, event, payload) {
      recorded.sent.push({ label, event, payload: payload as Recorded['sent'][number]['payload'] });
    },
  };
  window.__QIRO_HOST__ = bridge;
}

const monitor = (scaleFactor: number) => ({
  name: 'screen',
  position: { x: 0, y: 0 },
  size: { width: 1920 * scaleFactor, height: 1080 * scaleFactor },
  workArea: { position: { x: 0, y: 0 }, size: { width: 1920 * scaleFactor, height: 1040 * scaleFactor } },
  scaleFactor,
});

function senderModel(n: number, overrides: Partial<SanitizedDisplayModel> = {}): SanitizedDisplayModel {
  return testDisplayModel({
    organizationName: 'شرکت نمونه',
    groupKey: `group-${n}`,
    preview: { level: 'sender-and-preview', organizationName: 'شرکت نمونه', senderName: `سارا ${n}`, excerpt: 'جلسهٔ فردا ساعت ده برگزار می‌شود 🎉', senderId: testUuid(900 + n) },
    ...overrides,
  });
}

function ringModel(n: number): SanitizedDisplayModel {
  const target = { organizationId: 'acme.example', target: { type: 'call-room' as const, roomId: testUuid(50 + n), conversationId: testUuid(1) } };
  return testDisplayModel({
    kind: 'ring',
    groupKey: `ring-${n}`,
    target,
    preview: { level: 'sender-only', organizationName: 'شرکت نمونه', senderName: `علی ${n}` },
    actions: [{ type: 'decline-ring', target }, { type: 'answer-ring', target }],
    expiresAt: new Date(Date.now() + 30_000).toISOString(),
  });
}

let site: StaticSite;
let browser: TestBrowser;
const pageErrors: string[] = [];
vi.setConfig({ testTimeout: 60_000 });

beforeAll(async () => {
  [site, browser] = await Promise.all([serveWebBuild(), launchBrowser()]);
});
afterAll(async () => {
  await browser?.close();
  await site?.close();
  expect(pageErrors).toEqual([]);
});

async function openToastWindow(query: string, scaleFactor = 1, { opaque = false } = {}): Promise<Page> {
  const page = await browser.context.newPage();
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await page.addInitScript(installToastHost, monitor(scaleFactor));
  // What the host sets where the screen cannot show a transparent window.
  if (opaque) await page.addInitScript(() => Object.defineProperty(window, '__QIRO_OPAQUE_WINDOW__', { value: true }));
  await page.goto(`${site.origin}/notification.html${query}`);
  await expect.poll(() => sentTypes(page)).toEqual(['ready']);
  return page;
}

const recorded = (page: Page) => page.evaluate(() => ({ sent: window.toastHost.sent, calls: window.toastHost.calls }));
const sentTypes = async (page: Page) => (await recorded(page)).sent.map((message) => message.payload.type);
const sentOf = async (page: Page, type: string) => (await recorded(page)).sent.filter((message) => message.payload.type === type).map((message) => message.payload);
const deliver = (page: Page, payload: unknown, source?: string) => page.evaluate(([message, from]) => window.toastHost.deliver(message, from), [payload, source] as const);
const present = (page: Page, presentationId: string, model: SanitizedDisplayModel) => deliver(page, { version: 1, type: 'present', presentationId, model });
const cards = (page: Page) => page.locator('article');

async function lastBounds(page: Page) {
  const { calls } = await recorded(page);
  const size = calls.filter((call) => call.command === 'plugin:window|set_size').at(-1)?.args;
  const position = calls.filter((call) => call.command === 'plugin:window|set_position').at(-1)?.args;
  return { size, position };
}

describe('the toast window page', () => {
  test.each([1, 2])('shows a right-to-left card sized and placed for scale %s, and reports a click', async (scale) => {
    const page = await openToastWindow('?theme=dark', scale);
    await present(page, 'p1', senderModel(1));
    const card = page.getByRole('article', { name: 'سارا 1' });
    await card.waitFor();
    expect(await page.evaluate(() => [document.documentElement.dir, document.documentElement.classList.contains('dark')])).toEqual(['rtl', true]);
    await expect.poll(async () => (await recorded(page)).calls.some((call) => call.command === 'plugin:window|show')).toBe(true);
    const stackHeight = await page.locator('.toast-stack').evaluate((element) => element.getBoundingClientRect().height);
    const width = Math.round(392 * scale);
    const height = Math.ceil((stackHeight + 28) * scale);
    // The host takes logical pixels: the physical arithmetic divided by the scale.
    expect(await lastBounds(page)).toEqual({
      size: { width: width / scale, height: height / scale },
      position: { x: (1920 * scale - width) / scale, y: (1040 * scale - height) / scale },
    });
    if (scale === 1 && process.env.QIRO_SCREENSHOT_DIR) {
      await mkdir(process.env.QIRO_SCREENSHOT_DIR, { recursive: true });
      await page.setViewportSize({ width: 392, height: Math.ceil(stackHeight + 28) });
      await page.screenshot({ path: join(process.env.QIRO_SCREENSHOT_DIR, 'toast-card.png') });
    }
    await card.getByText('جلسهٔ فردا').click();
    await expect.poll(() => sentOf(page, 'action')).toEqual([{ version: 1, type: 'action', presentationId: 'p1', action: 'open-target' }]);
    await page.close();
  });

  test('a fourth card pushes the oldest out and reports it dismissed; the pill hides them all', async () => {
    const page = await openToastWindow('?position=bottom-left');
    await present(page, 'p1', senderModel(1));
    await expect(page.getByRole('button', { name: text.dismissAll }).count()).resolves.toBe(0);
    for (const n of [2, 3, 4]) await present(page, `p${n}`, senderModel(n));
    await expect.poll(() => cards(page).count()).toBe(3);
    expect(await sentOf(page, 'dismiss')).toEqual([{ version: 1, type: 'dismiss', presentationId: 'p1' }]);
    // An update for a card not on screen adds it; one for a card on screen replaces it.
    await deliver(page, { version: 1, type: 'update', presentationId: 'p3', model: senderModel(3, { kind: 'overflow', count: 1 }) });
    await page.getByText(`${toPersianDigits(1)}${text.newNotificationsSuffix}`).waitFor();
    await page.getByRole('button', { name: text.dismissAll }).click();
    await expect.poll(() => cards(page).count()).toBe(0);
    expect((await sentOf(page, 'dismiss')).map((message) => message.presentationId)).toEqual(['p1', 'p2', 'p3', 'p4']);
    await expect.poll(async () => (await recorded(page)).calls.at(-1)?.command).toBe('plugin:window|hide');
    const { position } = await lastBounds(page);
    expect(position?.x).toBe(0);
    await page.close();
  });

  test('an invalid message or one from another window is answered or ignored; clear empties the stack', async () => {
    const page = await openToastWindow('');
    await deliver(page, { version: 1, type: 'present', presentationId: 'p1', model: { ...senderModel(1), count: 0 } });
    await present(page, 'p2', senderModel(2));
    await deliver(page, { version: 1, type: 'present', presentationId: 'p3', model: senderModel(3) }, 'main');
    await cards(page).first().waitFor();
    expect(await cards(page).count()).toBe(1);
    expect(await sentOf(page, 'error')).toEqual([{ version: 1, type: 'error', code: 'unsupported-model' }]);
    await deliver(page, { version: 1, type: 'clear' });
    await expect.poll(() => cards(page).count()).toBe(0);
    await page.close();
  });

  // Such a window paints every pixel it has: the page's own background would show as bands
  // between the cards and beside the pill.
  test('in an opaque window the cards meet and everything around them is in their colour', async () => {
    const page = await openToastWindow('?theme=dark', 1, { opaque: true });
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await present(page, 'r1', ringModel(1));
    for (const n of [1, 2]) await present(page, `p${n}`, senderModel(n));
    await expect.poll(() => cards(page).count()).toBe(3);
    await page.getByRole('button', { name: text.dismissAll }).waitFor();
    const between = () =>
      page.evaluate(() => {
        const boxes = [...document.querySelectorAll('article')].map((card) => card.getBoundingClientRect());
        const x = boxes[0]!.left + boxes[0]!.width / 2;
        return boxes.slice(1).map((box, index) => document.elementFromPoint(x, (boxes[index]!.bottom + box.top) / 2)?.closest('article') !== null);
      });
    await expect.poll(between).toEqual([true, true]);
    const colours = await page.evaluate(() => [document.documentElement, document.body, document.querySelector('article')!].map((element) => getComputedStyle(element).backgroundColor));
    expect(new Set(colours).size).toBe(1);
    if (process.env.QIRO_SCREENSHOT_DIR) {
      const height = await page.locator('.toast-stack').evaluate((element) => Math.ceil(element.getBoundingClientRect().height));
      await page.setViewportSize({ width: 392 - 28, height });
      await page.screenshot({ path: join(process.env.QIRO_SCREENSHOT_DIR, 'toast-cards-opaque.png') });
    }
    await page.close();
  });

  test('a ring card counts down, offers decline and answer, and only the newest ring stays', async () => {
    const page = await openToastWindow('');
    await present(page, 'r1', ringModel(1));
    await present(page, 'r2', ringModel(2));
    const ring = page.getByRole('article', { name: `${text.incomingCallNamePrefix}علی 2` });
    await ring.waitFor();
    await expect.poll(() => cards(page).count()).toBe(1);
    await expect(ring.getByText(text.secondsLeftSuffix.trim()).textContent()).resolves.toMatch(/^[۰-۹]+ /);
    await ring.getByRole('button', { name: text.declineCall }).click();
    await ring.getByRole('button', { name: text.answerCall }).click();
    expect((await sentOf(page, 'action')).map((message) => message.action)).toEqual(['decline-ring', 'answer-ring']);
    await ring.getByRole('button', { name: text.close }).click();
    await expect.poll(() => cards(page).count()).toBe(0);
    expect(await sentOf(page, 'dismiss')).toEqual([{ version: 1, type: 'dismiss', presentationId: 'r2' }]);
    await page.close();
  });
});
