import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { IPC_EVENTS, type OrganizationConnectionState } from '../../app/contracts/notifications/window-messages';
import { createFakeHostBridge } from '../../desktop/host-bridge-fake';
import { profileOf } from '../clients/client-test-fixtures';
import type { NotificationProfile } from '../organizations/notification-profile';
import { DesktopNotificationSettings } from '../service/desktop-notification-settings';
import { DesktopNotificationRuntimeStore, SERVICE_UNAVAILABLE_MESSAGE, UNKNOWN_BACKGROUND_MESSAGE } from './desktop-notification-runtime-store';

const state = (organizationId: string, connection: OrganizationConnectionState['connection'], loginRequired = false): OrganizationConnectionState => ({
  organizationId,
  connection,
  unread: { messages: 2, conversations: 1 },
  loginRequired,
});

function harness(shell: NotificationProfile[]) {
  const host = createFakeHostBridge();
  const upserts: string[] = [];
  const storage = new Map<string, string>();
  const store = new DesktopNotificationRuntimeStore({
    host,
    listProfiles: async () => shell.map((profile) => ({ ...profile })),
    upsertProfile: async (profile) => {
      upserts.push(`${profile.organizationId}=${profile.backgroundEnabled}`);
      const index = shell.findIndex((entry) => entry.organizationId === profile.organizationId);
      shell[index] = profile;
    },
    announceSession: async () => undefined,
    createSettings: () => new DesktopNotificationSettings({ getItem: (key) => storage.get(key) ?? null, setItem: (key, value) => void storage.set(key, value) }),
  });
  const posted = () => host.emitted.filter((sent) => sent.label === 'notification-service' && sent.event === IPC_EVENTS.mainToService).map((sent) => sent.payload);
  const runtime = (connections: OrganizationConnectionState[]) =>
    store.acceptRuntimeState({
      version: 1,
      type: 'runtime-state',
      profiles: shell.map(({ organizationId, title, logoUrl, backgroundEnabled, connectionLabel }) => ({ organizationId, title, logoUrl, backgroundEnabled, connectionLabel })),
      connections,
    });
  return { host, store, upserts, posted, runtime };
}

describe('DesktopNotificationRuntimeStore', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('hydrates from the shell and mirrors its background flags into the settings', async () => {
    const { store } = harness([profileOf('a.test'), profileOf('b.test', { backgroundEnabled: false })]);
    expect(store.snapshot()).toMatchObject({ environment: 'desktop', hydrated: false, serviceAvailable: null });
    await Promise.all([store.hydrate(), store.hydrate()]);
    expect(store.snapshot().hydrated).toBe(true);
    expect(store.snapshot().settings.read().backgroundOrganizationIds).toEqual(['a.test']);
  });

  it('marks the service unavailable after 15 s of silence and back on the next message', async () => {
    const { store, runtime } = harness([]);
    runtime([state('a.test', 'connected'), state('b.test', 'connected', true)]);
    await vi.advanceTimersByTimeAsync(14_999);
    expect(store.snapshot().serviceAvailable).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(store.snapshot().serviceAvailable).toBe(false);
    expect(store.snapshot().connections.map((entry) => entry.connection)).toEqual(['disconnected', 'login-required']);
    runtime([state('a.test', 'connected')]);
    expect(store.snapshot()).toMatchObject({ serviceAvailable: true, connections: [state('a.test', 'connected')] });
  });

  it('turns background organisations off before on, then tells the service', async () => {
    const shell = [profileOf('a.test'), profileOf('b.test', { backgroundEnabled: false }), profileOf('c.test')];
    const { store, upserts, posted } = harness(shell);
    await store.hydrate();
    const record = { ...store.snapshot().settings.read(), backgroundOrganizationIds: ['b.test'] };
    const applied = store.applySettings(record);
    expect(store.snapshot().connections).toEqual([{ organizationId: 'b.test', connection: 'connecting', unread: { messages: 0, conversations: 0 }, loginRequired: false }]);
    await applied;
    expect(upserts).toEqual(['a.test=false', 'c.test=false', 'b.test=true']);
    expect(store.snapshot().profiles.map((profile) => [profile.organizationId, profile.backgroundEnabled])).toEqual([
      ['a.test', false],
      ['b.test', true],
      ['c.test', false],
    ]);
    expect(posted()).toEqual([{ version: 1, type: 'profiles-changed' }]);
  });

  it('refuses a background organisation the shell no longer lists and writes nothing', async () => {
    const { store, upserts, posted } = harness([profileOf('a.test')]);
    await store.hydrate();
    await expect(store.applySettings({ ...store.snapshot().settings.read(), backgroundOrganizationIds: ['gone.test'] })).rejects.toThrow(UNKNOWN_BACKGROUND_MESSAGE);
    expect(upserts).toEqual([]);
    expect(posted()).toEqual([]);
  });

  it('ends a reconnect when the connection really changes, not on the next periodic message', async () => {
    const { store, posted, runtime } = harness([profileOf('a.test')]);
    await store.hydrate();
    runtime([state('a.test', 'disconnected')]);
    let done = false;
    const waiting = store.reconnect('a.test').then(() => void (done = true));
    expect(store.reconnect('a.test')).toBe(store.reconnect('a.test'));
    expect(posted()).toEqual([{ version: 1, type: 'reconnect-organization', organizationId: 'a.test' }]);
    runtime([state('a.test', 'disconnected')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(false);
    runtime([state('a.test', 'connecting')]);
    await waiting;
    expect(done).toBe(true);
  });

  it('fails a reconnect after 8 s without a change, and finishes at once when nothing is to be done', async () => {
    const { store, posted, runtime } = harness([profileOf('a.test'), profileOf('b.test', { backgroundEnabled: false }), profileOf('c.test')]);
    await store.hydrate();
    runtime([state('c.test', 'connected')]);
    await store.reconnect('b.test');
    await store.reconnect('c.test');
    expect(posted()).toEqual([]);
    const failed = expect(store.reconnect('a.test')).rejects.toThrow(SERVICE_UNAVAILABLE_MESSAGE);
    await vi.advanceTimersByTimeAsync(8000);
    await failed;
  });

  it('fails a reconnect whose message cannot be sent', async () => {
    const { store, host } = harness([profileOf('a.test')]);
    await store.hydrate();
    host.failNext('no window');
    await expect(store.reconnect('a.test')).rejects.toThrow(SERVICE_UNAVAILABLE_MESSAGE);
  });

  it('hands alerts to the installed handler only while it is installed', () => {
    const { store } = harness([]);
    const first = vi.fn();
    const second = vi.fn();
    const removeFirst = store.setOpenAlertsHandler(first);
    store.setOpenAlertsHandler(second);
    removeFirst();
    const target = { organizationId: 'a.test', target: { type: 'alert-list' as const } };
    store.openOrganizationAlerts(target);
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith(target);
  });
});
