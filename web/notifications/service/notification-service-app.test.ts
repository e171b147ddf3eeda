import { afterEach, describe, expect, it, vi } from 'vitest';
import { IPC_EVENTS, type OrganizationConnectionState } from '../../app/contracts/notifications/window-messages';
import { createFakeHostBridge } from '../../desktop/host-bridge-fake';
import { accessToken, profileOf } from '../clients/client-test-fixtures';
import type { ManagedClient } from '../clients/notification-connection-manager';
import type { OrganizationClientOptions } from '../clients/organization-notification-client';
import type { SessionKeeperOptions } from '../clients/notification-session-keeper';
import { organizationSessionKey } from '../refresh/organization-session-slots';
import { startNotificationService, type NotificationServiceOptions } from './notification-service-app';
import type { ServiceStatus } from './start-up-retry';

const SNAPSHOT = { lockState: 'unlocked', mainWindow: { visible: true, minimized: false, focused: true }, powerState: 'active', explicitQuit: false };

function session(sub: string) {
  return { access_token: accessToken(sub, `${sub}-session`), refresh_token: 'r', expires_at: Math.floor(Date.now() / 1000) + 3600, user: { id: sub } };
}

function world(options: { profiles?: unknown[]; failProfiles?: number; snapshot?: unknown } = {}) {
  const profiles = options.profiles ?? [];
  let profileFailures = options.failProfiles ?? 0;
  const host = createFakeHostBridge({
    list_notification_profiles: () => {
      if (profileFailures > 0) {
        profileFailures -= 1;
        throw 'notification profile storage failed';
      }
      return profiles;
    },
    read_active_notification_organization: () => 'a.test',
    read_desktop_state: () => options.snapshot ?? SNAPSHOT,
    set_notification_tray_state: () => null,
  });
  const storage = window.localStorage;
  const events = new EventTarget();
  const statuses: ServiceStatus[] = [];
  const sleeps: number[] = [];
  const presenter = {
    handleRendererMessage: vi.fn(async () => undefined),
    setLockState: vi.fn(async () => undefined),
    prepare: vi.fn(async () => undefined),
    dispose: vi.fn(async () => undefined),
    present: vi.fn(async () => ({ id: 'p' })),
    update: vi.fn(async () => undefined),
    dismiss: vi.fn(async () => undefined),
  };
  const clients: (ManagedClient & { options: OrganizationClientOptions; stopped: boolean; wakes: number })[] = [];
  let keeper: SessionKeeperOptions | null = null;
  const keeperShutdown = vi.fn();
  const serviceOptions: NotificationServiceOptions = {
    host,
    storage,
    events: events as unknown as Window,
    sleep: async (ms) => void sleeps.push(ms),
    onStatus: (status) => statuses.push(status),
    recoverVault: async () => undefined,
    createPresenter: () => presenter,
    createRegistry: () => ({
      bindingFor: () => ({ engine: {} as never, accept: async (incoming) => ({ accepted: true, duplicate: false, ackCursor: incoming.cursor }) }),
      releasePresentation: () => undefined,
      suppressReadAlerts: async () => undefined,
      removeEvents: async () => undefined,
      dispose: () => undefined,
    }),
    createKeeper: (keeperOptions) => {
      keeper = keeperOptions;
      return { reconcile: () => undefined, tick: async () => undefined, shutdown: keeperShutdown };
    },
    createOrganizationClient: (clientOptions) => {
      const state: OrganizationConnectionState = {
        organizationId: clientOptions.profile.organizationId,
        connection: 'connected',
        unread: { messages: 0, conversations: 0 },
        loginRequired: false,
      };
      const client = {
        options: clientOptions,
        stopped: false,
        wakes: 0,
        start: async () => undefined,
        stop: () => void (client.stopped = true),
        wake: async () => void (client.wakes += 1),
        updateSession: () => undefined,
        keepSessionFresh: async () => undefined,
        snapshot: () => state,
      };
      clients.push(client);
      return client;
    },
    coordinator: { run: () => Promise.reject(new Error('no refresh here')) },
  };
  const sentTo = (label: string, event: string) => host.emitted.filter((sent) => sent.label === label && sent.event === event).map((sent) => sent.payload);
  const trayStates = () => host.calls.filter((call) => call.command === 'set_notification_tray_state').map((call) => call.args!.trayState);
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  return { host, events, statuses, sleeps, presenter, clients, keeper: () => keeper!, keeperShutdown, serviceOptions, sentTo, trayStates, settle };
}

afterEach(() => window.localStorage.clear());

describe('startNotificationService', () => {
  it('with no profiles publishes empty runtime and tray states and runs', async () => {
    const w = world();
    const stop = await startNotificationService(w.serviceOptions);
    expect(stop).toBeTypeOf('function');
    expect(w.sentTo('main', IPC_EVENTS.serviceToMain)).toEqual([{ version: 1, type: 'runtime-state', profiles: [], connections: [] }]);
    expect(w.trayStates()).toEqual([{ version: 1, totalUnread: 0, activeOrganizationId: null, organizations: [] }]);
    expect(w.presenter.prepare).toHaveBeenCalledOnce();
    expect(w.statuses.at(-1)).toEqual({ state: 'running' });
    stop!();
  });

  it('retries a failed profile load with a growing pause and shows the failure meanwhile', async () => {
    const w = world({ failProfiles: 2 });
    const stop = await startNotificationService(w.serviceOptions);
    expect(w.sleeps).toEqual([1000, 2000]);
    expect(w.statuses).toContainEqual({ state: 'retrying', step: 'profiles', attempt: 2, error: 'notification profile storage failed', nextAttemptInMs: 2000 });
    expect(w.statuses.at(-1)).toEqual({ state: 'running' });
    // The main window hears of each failure at once, then of the running service.
    const failure = { version: 1, type: 'service-start-up-failed', state: 'retrying', step: 'profiles', error: 'notification profile storage failed' };
    expect(w.sentTo('main', IPC_EVENTS.serviceToMain)).toEqual([failure, failure, expect.objectContaining({ type: 'runtime-state' })]);
    stop!();
  });

  it('retries an invalid desktop state snapshot until the page goes away, then gives up quietly', async () => {
    const w = world({ snapshot: { ...SNAPSHOT, extra: 1 } });
    w.serviceOptions.sleep = async (ms) => {
      w.sleeps.push(ms);
      if (w.sleeps.length === 3) w.events.dispatchEvent(new Event('pagehide'));
    };
    await expect(startNotificationService(w.serviceOptions)).resolves.toBeNull();
    expect(w.statuses).toContainEqual(expect.objectContaining({ state: 'retrying', step: 'desktop-state', error: 'Invalid desktop state snapshot' }));
    expect(w.statuses.at(-1)).toEqual({ state: 'stopped' });
    expect(w.sentTo('main', IPC_EVENTS.serviceToMain).map((message) => (message as { type: string }).type)).toEqual(
      Array(3).fill('service-start-up-failed'),
    );
  });

  it('takes each channel only from the window that may send on it', async () => {
    const w = world({ profiles: [profileOf('a.test'), profileOf('b.test')] });
    const stop = await startNotificationService(w.serviceOptions);
    const message = { version: 1, type: 'active-organization-changed', organizationId: 'b.test' };
    w.host.deliver(IPC_EVENTS.mainToService, message, 'qiro-toast');
    w.host.deliver(IPC_EVENTS.rendererToService, { version: 1, type: 'ready' }, 'main');
    w.host.deliver('qiro:desktop-state', { version: 1, type: 'lock-state', state: 'locked' }, 'main');
    await w.settle();
    expect(w.trayStates()).toHaveLength(1);
    expect(w.presenter.handleRendererMessage).not.toHaveBeenCalled();
    expect(w.presenter.setLockState).not.toHaveBeenCalled();

    w.host.deliver(IPC_EVENTS.mainToService, message, 'main');
    w.host.deliver(IPC_EVENTS.rendererToService, { version: 1, type: 'ready' }, 'qiro-toast');
    w.host.deliver('qiro:desktop-state', { version: 1, type: 'lock-state', state: 'locked' }, null);
    w.host.deliver('qiro:desktop-state', { version: 2, type: 'lock-state', state: 'unlocked' }, null);
    await w.settle();
    expect(w.trayStates().at(-1)).toMatchObject({ activeOrganizationId: 'b.test' });
    expect(w.presenter.handleRendererMessage).toHaveBeenCalledWith({ version: 1, type: 'ready' });
    expect(w.presenter.setLockState.mock.calls).toEqual([['locked']]);
    stop!();
  });

  it('puts every organisation with its unread count into the tray, and a long title still publishes', async () => {
    const longTitle = 'ت'.repeat(161);
    window.localStorage.setItem(organizationSessionKey('b.test'), JSON.stringify(session('bob')));
    const w = world({ profiles: [profileOf('a.test', { title: longTitle }), profileOf('b.test', { backgroundEnabled: false })] });
    const stop = await startNotificationService(w.serviceOptions);
    const client = w.clients.find((candidate) => candidate.options.profile.organizationId === 'a.test')!;
    client.options.onState({ organizationId: 'a.test', connection: 'connected', unread: { messages: 12, conversations: 2 }, loginRequired: false });
    w.keeper().onAuthenticationRequired('b.test');
    await w.settle();
    const tray = w.trayStates().at(-1) as { totalUnread: number; organizations: { organizationName: string; unreadCount: number; connectionState: string }[] };
    expect(tray.totalUnread).toBe(12);
    expect(tray.organizations.map(({ unreadCount, connectionState }) => [unreadCount, connectionState])).toEqual([
      [12, 'connected'],
      [0, 'login-required'],
    ]);
    expect(tray.organizations[0]!.organizationName).toBe('ت'.repeat(80));
    expect(w.clients.map((candidate) => candidate.options.profile.organizationId)).toEqual(['a.test']);
    stop!();
  });

  it('on organisation-logout clears that session and reloads the profiles', async () => {
    window.localStorage.setItem(organizationSessionKey('a.test'), JSON.stringify(session('alice')));
    const w = world({ profiles: [profileOf('a.test')] });
    const stop = await startNotificationService(w.serviceOptions);
    w.host.deliver(IPC_EVENTS.mainToService, { version: 1, type: 'organization-logout', organizationId: 'a.test' }, 'main');
    await vi.waitFor(() => expect(w.clients).toHaveLength(2));
    expect(window.localStorage.getItem(organizationSessionKey('a.test'))).toBeNull();
    expect(w.clients[0]!.stopped).toBe(true);
    expect(w.clients[1]!.options.session).toBeNull();
    stop!();
  });

  it('after an explicit quit closes every stream; a later reconnect wakes nothing', async () => {
    const w = world({ profiles: [profileOf('a.test')] });
    const stop = await startNotificationService(w.serviceOptions);
    w.host.deliver('qiro:desktop-state', { type: 'explicit-quit', version: 1 }, null);
    w.host.deliver(IPC_EVENTS.mainToService, { version: 1, type: 'reconnect-organization', organizationId: 'a.test' }, 'main');
    await w.settle();
    expect(w.clients[0]!.stopped).toBe(true);
    expect(w.clients[0]!.wakes).toBe(0);
    expect(w.keeperShutdown).toHaveBeenCalled();
    expect(w.sentTo('main', IPC_EVENTS.serviceToMain).at(-1)).toMatchObject({ connections: [] });
    stop!();
  });

  it('stops on the first pagehide: nothing is heard afterwards', async () => {
    const w = world({ profiles: [profileOf('a.test')] });
    await startNotificationService(w.serviceOptions);
    w.events.dispatchEvent(new Event('pagehide'));
    w.events.dispatchEvent(new Event('pagehide'));
    w.host.deliver(IPC_EVENTS.rendererToService, { version: 1, type: 'ready' }, 'qiro-toast');
    await w.settle();
    expect(w.presenter.handleRendererMessage).not.toHaveBeenCalled();
    expect(w.presenter.dispose).toHaveBeenCalledOnce();
    expect(w.clients[0]!.stopped).toBe(true);
    expect(w.statuses.at(-1)).toEqual({ state: 'stopped' });
  });
});
