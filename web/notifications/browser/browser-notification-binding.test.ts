import 'fake-indexeddb/auto';
import { QueryClient, QueryObserver } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { testDelivery } from '../../app/contracts/notifications/notification-fixtures';
import { notificationQueryKeys } from '../../app/notifications/notification-queries';
import { SESSION_EXPIRED_EVENT } from '../../app/session/api-client-config';
import { NotificationStore } from '../store/notification-store';
import { FakeSocket } from '../stream/stream-test-harness';
import { openAlertChangeBroadcast } from './alert-change-broadcast';
import { BrowserNotificationBinding } from './browser-notification-binding';
import type { BrowserNotificationContext } from './browser-notification-context';
import { BROWSER_NOTIFICATION_SETTINGS_KEY } from './browser-notification-settings';
import type { ElectionChannel } from './election-ports';
import { ElectionWorld } from './election-test-world';

const context: BrowserNotificationContext = {
  personId: 'person-1',
  sessionId: `session-${Math.random()}`,
  organizationId: 'acme.example',
  organizationName: 'Acme',
  apiOrigin: 'https://api.acme.example',
};
const scope = { organizationId: context.organizationId, personId: context.personId };
const router = { state: { location: { pathname: '/panel', search: '' } }, subscribe: () => () => undefined, navigate: vi.fn() };

let world: ElectionWorld;
let queryClient: QueryClient;

beforeEach(() => {
  // The database's own callbacks stay real; the tabs' timers are faked.
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  localStorage.setItem(BROWSER_NOTIFICATION_SETTINGS_KEY, JSON.stringify({ soundEnabled: false, previewByOrganization: {} }));
  world = new ElectionWorld();
  queryClient = new QueryClient();
});
afterEach(() => {
  vi.useRealTimers();
  localStorage.clear();
});

function openTab(tabId: string, overrides: Partial<ConstructorParameters<typeof BrowserNotificationBinding>[1]> = {}) {
  const tab = { visible: true, sockets: [] as FakeSocket[], binding: undefined as unknown as BrowserNotificationBinding };
  tab.binding = new BrowserNotificationBinding(context, {
    queryClient,
    router,
    createLeader: (options) => world.election(tabId, options, () => tab.visible),
    installFocusReporting: () => () => undefined,
    getAccessToken: () => 'token-1',
    createWebSocket: (url, protocols) => {
      const socket = new FakeSocket(url, protocols);
      tab.sockets.push(socket);
      return socket;
    },
    fetchAlertSummary: async () => ({ unreadAlerts: 4 }),
    fetchChatUnreadSummary: async () => ({ unreadMessages: 7, unreadConversations: 2 }),
    ...overrides,
  });
  tab.binding.start();
  return tab;
}

// Lets the database, the stream's frame queue and the tabs' messages run.
async function settle(ms = 1): Promise<void> {
  for (let turn = 0; turn < 20; turn += 1) {
    await vi.advanceTimersByTimeAsync(ms);
    await new Promise((resolve) => setImmediate(resolve));
  }
}

// The tabs' broadcast channel of one name: a message reaches every other tab, never the sender.
function channelHub() {
  const listeners = new Map<string, (message: unknown) => void>();
  return (tabId: string): ElectionChannel => ({
    postMessage: (message) => {
      for (const [other, listener] of listeners) if (other !== tabId) queueMicrotask(() => listener(structuredClone(message)));
    },
    subscribe: (listener) => {
      listeners.set(tabId, listener);
      return () => listeners.delete(tabId);
    },
    close: () => listeners.delete(tabId),
  });
}

const liveSockets = (tab: { sockets: FakeSocket[] }) => tab.sockets.filter((socket) => socket.readyState !== 3);

describe('browser notification binding', () => {
  it('runs the stream in the leader only, and moves it with its pending deliveries to a visible tab', async () => {
    const first = openTab('tab-a');
    await settle();
    const second = openTab('tab-b');
    await settle();
    expect([liveSockets(first).length, liveSockets(second).length]).toEqual([1, 0]);
    expect(first.sockets[0]!.url).toBe('wss://api.acme.example/v1/notifications/ws?channel=browser-stream');

    // Connected: alert queries go stale and the unread summaries land in the page's cache.
    const socket = first.sockets[0]!;
    socket.open();
    socket.hello('5');
    await settle();
    expect(queryClient.getQueryData(notificationQueryKeys.alertSummary(scope))).toBe(4);
    expect(queryClient.getQueryData(notificationQueryKeys.chatUnreadSummary(scope))).toEqual({ unreadMessages: 7, unreadConversations: 2 });

    socket.receive({ type: 'event', schemaVersion: 1, cursor: '6', event: { ...testDelivery(1), occurredAt: new Date().toISOString() } });
    await settle();
    expect(first.binding.presenter.items()).toHaveLength(1);

    // A delivery the leader recorded but has not shown yet.
    const store = new NotificationStore({ personId: context.personId, sessionId: context.sessionId });
    await store.accept(context.organizationId, { ...testDelivery(2, { target: { type: 'alert-list' } }), occurredAt: new Date().toISOString() });
    store.close();

    first.visible = false;
    await settle(5000);
    expect(liveSockets(first)).toEqual([]);
    expect(first.binding.presenter.items()).toEqual([]);
    expect(liveSockets(second)).toHaveLength(1);
    const shown = second.binding.presenter.items().map((item) => item.model.target.target.type);
    expect(shown).toContain('alert-list');
    first.binding.dispose();
    second.binding.dispose();
  });

  it('reports a lost session, and drops the cached data when disposed', async () => {
    const expired = vi.fn();
    window.addEventListener(SESSION_EXPIRED_EVENT, expired);
    const tab = openTab('tab-a', { recoverAuthentication: () => 'fatal' });
    await settle();
    const socket = tab.sockets[0]!;
    socket.open();
    socket.hello('1');
    await settle();
    expect(queryClient.getQueryData(notificationQueryKeys.alertSummary(scope))).toBe(4);
    socket.serverClose(4003);
    await settle(1000);
    expect(expired).toHaveBeenCalledTimes(1);
    tab.binding.dispose();
    expect(queryClient.getQueryData(notificationQueryKeys.alertSummary(scope))).toBeUndefined();
    expect(liveSockets(tab)).toEqual([]);
    expect(world.data.get('qiro-notification-leader:' + context.sessionId)).toBeUndefined();
    window.removeEventListener(SESSION_EXPIRED_EVENT, expired);
  });

  it("refetches every tab's bell when the leader hears that alerts changed, and only the account's own tabs", async () => {
    const hub = channelHub();
    // Each tab has its own page cache, as real tabs do, and a shown bell observing its count.
    const fetches = { a: 0, b: 0, other: 0 };
    const tabOf = (tabId: keyof typeof fetches, personId = context.personId) => {
      const client = new QueryClient();
      const observer = new QueryObserver(client, {
        queryKey: notificationQueryKeys.alertSummary({ ...scope, personId }),
        queryFn: async () => {
          fetches[tabId] += 1;
          return fetches[tabId];
        },
      });
      const stopObserving = observer.subscribe(() => undefined);
      const tab = openTab(tabId, {
        queryClient: client,
        openAlertChangeBroadcast: (ownClient, ownScope) => openAlertChangeBroadcast(ownClient, ownScope, hub(tabId)),
      });
      return { ...tab, stopObserving };
    };
    const first = tabOf('a');
    await settle();
    const second = tabOf('b');
    const otherPerson = tabOf('other', 'person-2');
    await settle();
    const socket = first.sockets[0]!;
    socket.open();
    socket.hello('5');
    await settle();
    const before = { ...fetches };

    const alertIds = ['0b5a7c5e-6f0d-4c1e-9a51-2a7f4b3c1d10'];
    socket.receive({ type: 'alert-read', schemaVersion: 1, cursor: '6', alertIds });
    await settle();
    expect(fetches).toEqual({ a: before.a + 1, b: before.b + 1, other: before.other });

    // A disposed tab hears nothing more.
    second.binding.dispose();
    socket.receive({ type: 'alert-read', schemaVersion: 1, cursor: '7', alertIds });
    await settle();
    expect(fetches).toEqual({ a: before.a + 2, b: before.b + 1, other: before.other });
    for (const tab of [first, second, otherPerson]) {
      tab.stopObserving();
      tab.binding.dispose();
    }
  });
});
