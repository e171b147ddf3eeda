import 'fake-indexeddb/auto';
import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { testDelivery } from '../../app/contracts/notifications/notification-fixtures';
import { notificationQueryKeys } from '../../app/notifications/notification-queries';
import { SESSION_EXPIRED_EVENT } from '../../app/session/api-client-config';
import { NotificationStore } from '../store/notification-store';
import { FakeSocket } from '../stream/stream-test-harness';
import { BrowserNotificationBinding } from './browser-notification-binding';
import type { BrowserNotificationContext } from './browser-notification-context';
import { BROWSER_NOTIFICATION_SETTINGS_KEY } from './browser-notification-settings';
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
});
