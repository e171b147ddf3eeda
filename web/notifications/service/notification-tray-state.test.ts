// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  TRAY_NAME_BYTES,
  buildNotificationTrayState,
  cutToUtf8Bytes,
  trayConnectionStateOf,
  type TrayEntry,
} from './notification-tray-state';

const entry = (organizationId: string, changes: Partial<TrayEntry> = {}): TrayEntry => ({
  organizationId,
  organizationName: organizationId,
  logoUrl: null,
  unreadCount: 0,
  connectionState: 'connected',
  ...changes,
});

const bytes = (text: string) => new TextEncoder().encode(text).length;

describe('buildNotificationTrayState', () => {
  it('lists every organisation with its switch action, the total and the active one', () => {
    const state = buildNotificationTrayState([entry('b.test', { unreadCount: 3 }), entry('a.test', { unreadCount: 4 })], 'a.test');
    expect(state).toEqual({
      version: 1,
      totalUnread: 7,
      activeOrganizationId: 'a.test',
      organizations: [
        { ...entry('b.test', { unreadCount: 3 }), action: { type: 'switch-organization', organizationId: 'b.test' } },
        { ...entry('a.test', { unreadCount: 4 }), action: { type: 'switch-organization', organizationId: 'a.test' } },
      ],
    });
  });

  it('has no organisations, no total and no active one without profiles', () => {
    expect(buildNotificationTrayState([], 'a.test')).toEqual({ version: 1, totalUnread: 0, activeOrganizationId: null, organizations: [] });
  });

  it.each([
    ['a 161-letter Latin name', 'x'.repeat(161), 'x'.repeat(160)],
    ['100 Persian letters (200 bytes)', 'س'.repeat(100), 'س'.repeat(80)],
    ['a name of emoji that would split a pair', '😀'.repeat(41), '😀'.repeat(40)],
    ['blanks around the name', '  نام  ', 'نام'],
  ])('cuts %s to the shell byte limit', (_name, organizationName, expected) => {
    const [organization] = buildNotificationTrayState([entry('a.test', { organizationName })], null).organizations;
    expect(organization!.organizationName).toBe(expected);
    expect(bytes(organization!.organizationName)).toBeLessThanOrEqual(TRAY_NAME_BYTES);
  });

  it('caps counts per organisation and in total, so large organisations still publish', () => {
    const state = buildNotificationTrayState(
      Array.from({ length: 20 }, (_, i) => entry(`o${i}.test`, { unreadCount: i === 0 ? 10001 : 10000 })),
      null,
    );
    expect(state.organizations[0]!.unreadCount).toBe(10000);
    expect(state.totalUnread).toBe(100000);
  });

  it.each([
    ['an http logo', 'http://acme.example/logo.png', null],
    ['a capitalised scheme', 'HTTPS://acme.example/logo.png', null],
    ['a logo over 2048 bytes', `https://acme.example/${'a'.repeat(2040)}`, null],
    ['an https logo', 'https://acme.example/logo.png', 'https://acme.example/logo.png'],
  ])('keeps the logo only within the shell rules: %s', (_name, logoUrl, expected) => {
    expect(buildNotificationTrayState([entry('a.test', { logoUrl })], null).organizations[0]!.logoUrl).toBe(expected);
  });

  it('keeps at most the shell number of organisations; an active one past it is not named', () => {
    const state = buildNotificationTrayState(
      Array.from({ length: 101 }, (_, i) => entry(`o${i}.test`, { unreadCount: 1 })),
      'o100.test',
    );
    expect(state.organizations).toHaveLength(100);
    expect(state.totalUnread).toBe(100);
    expect(state.activeOrganizationId).toBeNull();
  });

  it('cuts UTF-8 at character boundaries', () => {
    expect(cutToUtf8Bytes('aسb', 2)).toBe('a');
    expect(cutToUtf8Bytes('aسb', 3)).toBe('aس');
  });

  it('reads login required from either field of the connection entry', () => {
    const base = { organizationId: 'a.test', unread: { messages: 0, conversations: 0 } };
    expect(trayConnectionStateOf(undefined)).toBe('disconnected');
    expect(trayConnectionStateOf({ ...base, connection: 'connected', loginRequired: true })).toBe('login-required');
    expect(trayConnectionStateOf({ ...base, connection: 'connecting', loginRequired: false })).toBe('connecting');
  });
});
