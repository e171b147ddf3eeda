// Tabs that can be hidden, and the Web Notifications they show. Headless Chromium reports every
// page as visible, so each page gets a switch over `document.visibilityState` that fires
// `visibilitychange` as a real tab switch would; the runtime reads the document's state and listens
// to that event as it does in any browser. Web Notifications are recorded by a wrapper that still
// constructs the browser's own object and notes which of them the application closes.
import type { Page } from 'playwright-core';
import { expect } from 'vitest';
import { presenceKey } from '../../../web/notifications/browser/notification-leader-election';
import { parsePresence, type TabLease } from '../../../web/notifications/browser/tab-lease';

export const PAGE_SWITCHES = `(() => {
  let hidden = false;
  Object.defineProperty(Document.prototype, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
  Object.defineProperty(Document.prototype, 'hidden', { configurable: true, get: () => hidden });
  window.__setHidden = (value) => {
    hidden = value;
    document.dispatchEvent(new Event('visibilitychange'));
  };
  const Real = window.Notification;
  window.__webNotifications = [];
  window.__closedNotifications = [];
  function Recording(title, options) {
    const notification = new Real(title, options);
    window.__webNotifications.push({ title, body: options && options.body, tag: options && options.tag });
    const close = notification.close.bind(notification);
    notification.close = () => {
      window.__closedNotifications.push({ title, body: options && options.body });
      close();
    };
    return notification;
  }
  Object.defineProperty(Recording, 'permission', { get: () => Real.permission });
  Recording.requestPermission = (...args) => Real.requestPermission(...args);
  window.Notification = Recording;
})();`;

export const setHidden = (page: Page, hidden: boolean) =>
  page.evaluate((value) => (window as unknown as { __setHidden(hidden: boolean): void }).__setHidden(value), hidden);

export const webNotifications = (page: Page) =>
  page.evaluate(() => (window as unknown as { __webNotifications: { title: string; body: string; tag: string }[] }).__webNotifications);

export const closedNotifications = (page: Page) =>
  page.evaluate(() => (window as unknown as { __closedNotifications: { title: string; body: string }[] }).__closedNotifications);

// The leases the session's tabs share, as this page's copy of local storage holds them and the
// tabs themselves read them: a frame is shown by what they say, so a test waits for them to agree
// before the frame is sent.
export async function storedTabLeases(page: Page): Promise<TabLease[]> {
  const texts = await page.evaluate(
    (prefix) => Object.keys(localStorage).flatMap((key) => (key.startsWith(prefix) ? [localStorage.getItem(key)] : [])),
    presenceKey(''),
  );
  return texts.flatMap((text) => [...parsePresence(text).values()]);
}

// Waits until every page's copy lists one lease per page, none of them visible.
export async function untilTabsAgreeHidden(pages: Page[]): Promise<void> {
  const agreeHidden = async () =>
    (await Promise.all(pages.map(storedTabLeases))).every((leases) => leases.length === pages.length && leases.every((lease) => !lease.visible));
  await expect.poll(agreeHidden, { timeout: 30_000, message: 'the tabs agree that all are hidden' }).toBe(true);
}
