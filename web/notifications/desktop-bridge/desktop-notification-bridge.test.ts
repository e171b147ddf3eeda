import { describe, expect, it, vi } from 'vitest';
import type { SanitizedAction } from '../../app/contracts/notifications/actions';
import { IPC_EVENTS } from '../../app/contracts/notifications/window-messages';
import { createFakeHostBridge } from '../../desktop/host-bridge-fake';
import { DesktopNotificationSettings } from '../service/desktop-notification-settings';
import { registerDesktopNotificationBridge } from './desktop-notification-bridge';
import { DesktopNotificationRuntimeStore } from './desktop-notification-runtime-store';
import { logoutAllOrganizations } from './logout-all-organizations';
import { MainNotificationActionDispatcher, type DispatcherCallbacks } from './main-notification-action-dispatcher';
import { NOTIFICATION_TRAY_EVENT, parseNotificationTraySelection } from './notification-tray-selection';

const CONVERSATION = '00000000-0000-4000-8000-000000000003';
const reply: SanitizedAction = { type: 'reply', target: { organizationId: 'a.test', target: { type: 'chat-conversation', conversationId: CONVERSATION } } };

function harness(replyText: string | null = 'سلام') {
  const host = createFakeHostBridge({ 'plugin:window|show': () => null });
  const store = new DesktopNotificationRuntimeStore({
    host,
    listProfiles: async () => [],
    upsertProfile: async () => undefined,
    announceSession: async () => undefined,
    createSettings: () => new DesktopNotificationSettings(null),
  });
  const replies: string[] = [];
  const callbacks = {
    focusMain: () => undefined,
    activeOrganization: () => 'a.test',
    activeCall: () => ({ active: false, organizationId: null, callId: null }),
    reply: async (_organizationId: string, { text }: { text: string }) => void replies.push(text),
    navigate: vi.fn(),
  } as unknown as DispatcherCallbacks;
  const dispatcher = new MainNotificationActionDispatcher(callbacks);
  const onTraySelection = vi.fn(async () => undefined);
  const takeDown = registerDesktopNotificationBridge({ host, store, dispatcher, askReplyText: async () => replyText, onTraySelection, ids: () => 'open-1' });
  const results = () =>
    host.emitted
      .filter((sent) => sent.event === IPC_EVENTS.mainToService && (sent.payload as { type: string }).type === 'action-result')
      .map((sent) => sent.payload);
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  return { host, store, replies, onTraySelection, takeDown, results, settle, callbacks };
}

describe('registerDesktopNotificationBridge', () => {
  it('tells the service it listens, then answers an action request with its outcome', async () => {
    const { host, replies, results, settle } = harness();
    await settle();
    expect(host.emitted[0]).toEqual({ label: 'notification-service', event: IPC_EVENTS.mainToService, payload: { version: 1, type: 'profiles-changed' } });
    host.deliver(IPC_EVENTS.serviceToMain, { version: 1, type: 'action', requestId: 'r1', action: reply }, 'notification-service');
    await vi.waitFor(() => expect(results()).toEqual([{ version: 1, type: 'action-result', requestId: 'r1', result: 'handled' }]));
    expect(replies).toEqual(['سلام']);
  });

  it('answers a cancelled reply dialog with "cancelled"', async () => {
    const { host, replies, results, settle } = harness(null);
    await settle();
    host.deliver(IPC_EVENTS.serviceToMain, { version: 1, type: 'action', requestId: 'r2', action: reply }, 'notification-service');
    await vi.waitFor(() => expect(results()).toEqual([{ version: 1, type: 'action-result', requestId: 'r2', result: 'cancelled' }]));
    expect(replies).toEqual([]);
  });

  it('takes service messages only from the service window and tray events only from the shell', async () => {
    const { host, store, replies, onTraySelection, settle } = harness();
    await settle();
    const runtime = { version: 1, type: 'runtime-state', profiles: [], connections: [] };
    host.deliver(IPC_EVENTS.serviceToMain, runtime, 'qiro-toast');
    host.deliver(IPC_EVENTS.serviceToMain, { version: 1, type: 'action', requestId: 'r3', action: reply }, 'main');
    host.deliver(NOTIFICATION_TRAY_EVENT, { type: 'logout-all', version: 1 }, 'notification-service');
    await settle();
    expect(store.snapshot().serviceAvailable).toBeNull();
    expect(replies).toEqual([]);
    expect(onTraySelection).not.toHaveBeenCalled();
    host.deliver(IPC_EVENTS.serviceToMain, runtime, 'notification-service');
    host.deliver(NOTIFICATION_TRAY_EVENT, { type: 'logout-all', version: 1 }, null);
    await settle();
    expect(store.snapshot().serviceAvailable).toBe(true);
    expect(onTraySelection).toHaveBeenCalledWith({ version: 1, type: 'logout-all' });
  });

  it('shows a failed start-up of the service window at once, until the service reports its state', async () => {
    const { host, store, settle } = harness();
    await settle();
    const failure = { version: 1, type: 'service-start-up-failed', state: 'retrying', step: 'profiles', error: 'notification profile storage failed' };
    host.deliver(IPC_EVENTS.serviceToMain, failure, 'notification-service');
    await settle();
    expect(store.snapshot()).toMatchObject({
      serviceAvailable: false,
      serviceStartUpFailure: { step: 'profiles', error: 'notification profile storage failed', retrying: true },
    });
    host.deliver(IPC_EVENTS.serviceToMain, { version: 1, type: 'runtime-state', profiles: [], connections: [] }, 'notification-service');
    await settle();
    expect(store.snapshot()).toMatchObject({ serviceAvailable: true, serviceStartUpFailure: null });
  });

  it('opens alerts through the dispatcher, and hears nothing once taken down', async () => {
    const { host, store, onTraySelection, takeDown, callbacks, settle } = harness();
    await settle();
    store.openOrganizationAlerts({ organizationId: 'a.test', target: { type: 'alert-list' } });
    await settle();
    expect(callbacks.navigate).toHaveBeenCalledWith('/panel');
    takeDown();
    host.deliver(NOTIFICATION_TRAY_EVENT, { type: 'logout-all', version: 1 }, null);
    store.openOrganizationAlerts({ organizationId: 'a.test', target: { type: 'alert-list' } });
    await settle();
    expect(onTraySelection).not.toHaveBeenCalled();
    expect(callbacks.navigate).toHaveBeenCalledOnce();
  });
});

describe('parseNotificationTraySelection', () => {
  it.each([
    [{ version: 1, type: 'logout-all', extra: 1 }],
    [{ version: 2, type: 'logout-all' }],
    [{ version: 1, type: 'organization-selected', action: { type: 'switch-organization', organizationId: 'Bad Id' } }],
    [{ version: 1, type: 'organization-selected', action: { type: 'switch-organization', organizationId: 'a.test', more: 1 } }],
    [{ version: 1, type: 'organization-selected' }],
    [null],
  ])('refuses %j', (payload) => {
    expect(() => parseNotificationTraySelection(payload)).toThrow('Invalid notification tray selection');
  });

  it('accepts an organisation choice', () => {
    const payload = { action: { organizationId: 'a.test', type: 'switch-organization' }, type: 'organization-selected', version: 1 };
    expect(parseNotificationTraySelection(payload)).toEqual({ version: 1, type: 'organization-selected', action: { type: 'switch-organization', organizationId: 'a.test' } });
  });
});

describe('logoutAllOrganizations', () => {
  it('signs out the active organisation, empties every slot and tells the service of each, even after failures', async () => {
    const log: string[] = [];
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await logoutAllOrganizations({
      organizationIds: ['a.test', 'b.test'],
      activeOrganizationId: 'a.test',
      signOutActive: async () => {
        log.push('sign-out');
        throw new Error('offline');
      },
      clearSlot: (id, active) => void log.push(`clear ${id} ${active}`),
      clearCurrentSession: () => void log.push('current'),
      clearActiveSession: async () => {
        throw new Error('vault');
      },
      post: async (message) => {
        log.push(`post ${message.type} ${'organizationId' in message ? message.organizationId : ''}`);
        if ('organizationId' in message && message.organizationId === 'a.test') throw new Error('no window');
      },
    });
    expect(log).toEqual(['sign-out', 'clear a.test a.test', 'clear b.test a.test', 'current', 'post organization-logout a.test', 'post organization-logout b.test']);
    expect(errors).toHaveBeenCalledTimes(2);
    errors.mockRestore();
  });
});
