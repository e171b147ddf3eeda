import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { OrganizationConnectionState, RuntimeProfileSummary } from '../contracts/notifications/window-messages';
import type { DesktopNotificationRuntimeView } from '../../notifications/desktop-bridge/desktop-notification-runtime';
import { DESKTOP_NOTIFICATION_SETTINGS_KEY, DesktopNotificationSettings } from '../../notifications/service/desktop-notification-settings';
import { prepareBrowser } from '../kit/test-environment';
import { DesktopNotificationTab } from './DesktopNotificationTab';
import { notificationSettingsMessages as text } from './messages';

let view: DesktopNotificationRuntimeView;
vi.mock('../../notifications/desktop-bridge/desktop-notification-runtime', () => ({ useDesktopNotificationRuntime: () => view }));

function memorySettings(stored?: object) {
  const items = new Map<string, string>();
  if (stored) items.set(DESKTOP_NOTIFICATION_SETTINGS_KEY, JSON.stringify(stored));
  return new DesktopNotificationSettings({ getItem: (key) => items.get(key) ?? null, setItem: (key, value) => void items.set(key, value) });
}

function storedRecord(changes: object) {
  return { ...new DesktopNotificationSettings(null).defaults(), ...changes };
}

const profile = (organizationId: string, title = organizationId): RuntimeProfileSummary => ({
  organizationId,
  title,
  logoUrl: null,
  backgroundEnabled: false,
  connectionLabel: `https://${organizationId}`,
});

const entry = (organizationId: string, connection: OrganizationConnectionState['connection'], extra: Partial<OrganizationConnectionState> = {}) => ({
  organizationId,
  connection,
  unread: { messages: 0, conversations: 0 },
  loginRequired: false,
  ...extra,
});

function desktopView(changes: Partial<DesktopNotificationRuntimeView> = {}): DesktopNotificationRuntimeView {
  return {
    environment: 'desktop',
    hydrated: true,
    settings: memorySettings(),
    profiles: [],
    connections: [],
    serviceAvailable: true,
    serviceStartUpFailure: null,
    onSettingsChange: vi.fn(),
    onOpenAlerts: vi.fn(),
    onReconnect: vi.fn(() => Promise.resolve()),
    ...changes,
  };
}

const rowOf = (organizationId: string) => document.querySelector<HTMLElement>(`[data-organization-id="${organizationId}"]`)!;
const badgeOf = (organizationId: string) => within(rowOf(organizationId)).getByRole('status');
const backgroundSwitch = (title: string) => screen.getByRole('switch', { name: text.backgroundSwitchLabel(title) });

beforeEach(() => prepareBrowser());

describe('the desktop tab', () => {
  it('shows only the note outside the desktop host', () => {
    view = desktopView({ environment: 'browser' });
    render(<DesktopNotificationTab />);
    expect(screen.getByRole('heading', { name: text.desktopOnlyHeading })).toBeTruthy();
    expect(screen.getByText(text.desktopOnlyLine)).toBeTruthy();
    expect(screen.queryAllByRole('switch')).toHaveLength(0);
  });

  it('turns do-not-disturb on without an end time and sound off, committing each record', async () => {
    const settings = memorySettings(storedRecord({ desktopDnd: { enabled: false, until: '2030-01-01T00:00:00.000Z' } }));
    view = desktopView({ settings });
    render(<DesktopNotificationTab />);
    const dnd = screen.getByRole('switch', { name: text.dndSwitch });
    await userEvent.click(dnd);
    expect(settings.read().desktopDnd).toEqual({ enabled: true, until: null });
    expect(view.onSettingsChange).toHaveBeenLastCalledWith(settings.read());
    expect(dnd.getAttribute('aria-checked')).toBe('true');

    // The tile's text is the switch's label too.
    await userEvent.click(screen.getByText(text.soundTitle));
    expect(settings.read().soundEnabled).toBe(false);
    expect(view.onSettingsChange).toHaveBeenLastCalledWith(settings.read());
    expect(screen.getByRole('switch', { name: text.soundSwitch }).getAttribute('aria-checked')).toBe('false');
  });

  it('reads the record again from the settings object of a new hydration', () => {
    view = desktopView();
    const { rerender } = render(<DesktopNotificationTab />);
    expect(screen.getByRole('switch', { name: text.dndSwitch }).getAttribute('aria-checked')).toBe('false');
    view = desktopView({ settings: memorySettings(storedRecord({ desktopDnd: { enabled: true, until: null } })) });
    rerender(<DesktopNotificationTab />);
    expect(screen.getByRole('switch', { name: text.dndSwitch }).getAttribute('aria-checked')).toBe('true');
  });

  it('keeps the tiles working while the organisations load, with no counter', async () => {
    view = desktopView({ hydrated: false, profiles: [profile('a.test')] });
    render(<DesktopNotificationTab />);
    expect(screen.getByRole('region', { name: text.backgroundHeading }).getAttribute('aria-busy')).toBe('true');
    expect(screen.getByText(text.organizationsLoading)).toBeTruthy();
    expect(document.querySelector('[data-slot="background-counter"]')).toBeNull();
    expect(document.querySelector('[data-organization-id]')).toBeNull();
    await userEvent.click(screen.getByRole('switch', { name: text.soundSwitch }));
    expect(view.onSettingsChange).toHaveBeenCalledTimes(1);
  });

  it('shows each row by its state, with the one action it calls for', async () => {
    view = desktopView({
      settings: memorySettings(storedRecord({ backgroundOrganizationIds: ['lost.test', 'expired.test', 'live.test'] })),
      profiles: [profile('off.test', 'خاموش'), profile('lost.test', 'بی‌اتصال'), profile('expired.test', 'منقضی'), profile('live.test', 'زنده')],
      connections: [
        entry('off.test', 'login-required', { loginRequired: true }),
        entry('expired.test', 'connected', { loginRequired: true }),
        entry('live.test', 'connected', { unread: { messages: 12345, conversations: 1200 } }),
      ],
    });
    render(<DesktopNotificationTab />);
    expect(screen.getByText('۳ از ۴ فعال')).toBeTruthy();
    const shown = ['off.test', 'lost.test', 'expired.test', 'live.test'].map((id) => [
      badgeOf(id).textContent,
      within(rowOf(id)).queryAllByRole('button').map((button) => button.textContent).filter((label) => label === text.relogin || label === text.reconnect),
    ]);
    expect(shown).toEqual([
      ['غیرفعال', []],
      ['قطع', ['اتصال دوباره']],
      ['ورود منقضی شده', ['ورود دوباره']],
      ['متصل', []],
    ]);
    expect(within(rowOf('live.test')).getByText('۱۲٬۳۴۵ پیام در ۱٬۲۰۰ گفتگو')).toBeTruthy();
    expect(within(rowOf('lost.test')).getByText('۰ پیام در ۰ گفتگو')).toBeTruthy();

    await userEvent.click(screen.getByRole('button', { name: text.reloginLabel('منقضی') }));
    expect(view.onOpenAlerts).toHaveBeenLastCalledWith({ organizationId: 'expired.test', target: { type: 'organization-login' } });
    await userEvent.click(screen.getByRole('button', { name: text.openAlertsLabel('زنده') }));
    expect(view.onOpenAlerts).toHaveBeenLastCalledWith({ organizationId: 'live.test', target: { type: 'alert-list' } });
  });

  it('holds at most twenty organisations in the background', async () => {
    const ids = Array.from({ length: 21 }, (_, index) => `org${index}.test`);
    const settings = memorySettings(storedRecord({ backgroundOrganizationIds: ids.slice(0, 20) }));
    view = desktopView({ settings, profiles: ids.map((id) => profile(id)) });
    render(<DesktopNotificationTab />);
    const last = backgroundSwitch('org20.test');
    expect(last.hasAttribute('disabled')).toBe(true);
    expect(ids.slice(0, 20).every((id) => !backgroundSwitch(id).hasAttribute('disabled'))).toBe(true);

    await userEvent.click(backgroundSwitch('org3.test'));
    expect(settings.read().backgroundOrganizationIds).toEqual(ids.slice(0, 20).filter((id) => id !== 'org3.test'));
    expect(last.hasAttribute('disabled')).toBe(false);
    await userEvent.click(last);
    expect(settings.read().backgroundOrganizationIds.at(-1)).toBe('org20.test');
    expect(view.onSettingsChange).toHaveBeenLastCalledWith(settings.read());
    expect(backgroundSwitch('org3.test').hasAttribute('disabled')).toBe(true);
  });

  it('reconnects a row once per press, shows a failure until the next attempt, and clears it once connected', async () => {
    const attempts: { resolve(): void; reject(error: Error): void }[] = [];
    const onReconnect = vi.fn(() => new Promise<void>((resolve, reject) => attempts.push({ resolve, reject })));
    view = desktopView({
      settings: memorySettings(storedRecord({ backgroundOrganizationIds: ['a.test'] })),
      profiles: [profile('a.test', 'الف')],
      onReconnect,
    });
    const { rerender } = render(<DesktopNotificationTab />);
    const button = screen.getByRole('button', { name: text.reconnectLabel('الف') });
    await userEvent.click(button);
    expect(badgeOf('a.test').textContent).toBe(text.rowStatus.connecting);
    expect(screen.queryByRole('button', { name: text.reconnectLabel('الف') })).toBeNull();
    expect(onReconnect).toHaveBeenCalledTimes(1);
    expect(onReconnect).toHaveBeenCalledWith('a.test');

    await act(async () => attempts[0]!.reject(new Error('Notification Service unavailable')));
    expect(within(rowOf('a.test')).getByRole('alert').textContent).toBe(text.reconnectFailed);
    expect(badgeOf('a.test').textContent).toBe(text.rowStatus.disconnected);

    await userEvent.click(screen.getByRole('button', { name: text.reconnectLabel('الف') }));
    expect(within(rowOf('a.test')).queryByRole('alert')).toBeNull();
    await act(async () => attempts[1]!.reject(new Error('Notification Service unavailable')));
    expect(within(rowOf('a.test')).getByRole('alert')).toBeTruthy();

    view = { ...view, connections: [entry('a.test', 'connected')] };
    rerender(<DesktopNotificationTab />);
    expect(badgeOf('a.test').textContent).toBe(text.rowStatus.connected);
    expect(within(rowOf('a.test')).queryByRole('alert')).toBeNull();
  });

  it('ignores a press while the same row is already reconnecting', async () => {
    const onReconnect = vi.fn(() => new Promise<void>(() => undefined));
    view = desktopView({
      settings: memorySettings(storedRecord({ backgroundOrganizationIds: ['a.test'] })),
      profiles: [profile('a.test', 'الف')],
      onReconnect,
    });
    render(<DesktopNotificationTab />);
    const button = screen.getByRole('button', { name: text.reconnectLabel('الف') });
    act(() => {
      button.click();
      button.click();
    });
    expect(onReconnect).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['with organisations', [profile('a.test')], true, null],
    ['without organisations', [], false, text.noOrganizations],
  ])('tells of an unavailable service only %s', (_, profiles, alerted, emptyText) => {
    view = desktopView({ serviceAvailable: false, profiles });
    render(<DesktopNotificationTab />);
    expect(screen.queryByText(text.serviceUnavailable) !== null).toBe(alerted);
    if (emptyText) expect(screen.getByText(emptyText)).toBeTruthy();
  });
});
