// Tabs that can be hidden, and the Web Notifications they show. Headless Chromium reports every
// page as visible, so each page gets a switch over `document.visibilityState` that fires
// `visibilitychange` as a real tab switch would; the runtime reads the document's state and listens
// to that event as it does in any browser. Web Notifications are recorded by a wrapper that still
// constructs the browser's own object and notes which of them the application closes.
import type { Page } from 'playwright-core';
import { presenceKey } from '../../../web/notifications/browser/notification-leader-election';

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

export interface StoredTabLease {
  visible: boolean;
  renewedAt: number;
}

// The leases the session's tabs share, as this page's copy of local storage holds them: a frame is
// shown by what they say, so a test waits for them to agree before the frame is sent.
export const storedTabLeases = (page: Page) =>
  page.evaluate((prefix) => {
    const leases: StoredTabLease[] = [];
    for (let index = 0; index < localStorage.length; index += 1) {
      const key = localStorage.key(index);
      if (!key?.startsWith(prefix)) continue;
      for (const lease of Object.values(JSON.parse(localStorage.getItem(key) ?? '{}')) as StoredTabLease[]) {
        leases.push({ visible: lease.visible, renewedAt: lease.renewedAt });
      }
    }
    return leases;
  }, presenceKey(''));

// Waits until every page's copy lists one lease per page, none of them visible.
export async function untilTabsAgreeHidden(pages: Page[], timeoutMs = 30_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const copies = await Promise.all(pages.map(storedTabLeases));
    if (copies.every((leases) => leases.length === pages.length && leases.every((lease) => !lease.visible))) return;
    if (Date.now() > deadline) throw new Error(`the tabs did not agree that all are hidden: ${JSON.stringify(copies)}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
