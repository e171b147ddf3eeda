// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { DESKTOP_NOTIFICATION_SETTINGS_KEY, DesktopNotificationSettings, settingsMessages } from './desktop-notification-settings';

function memoryStorage(initial?: unknown) {
  const values = new Map<string, string>();
  if (initial !== undefined) values.set(DESKTOP_NOTIFICATION_SETTINGS_KEY, typeof initial === 'string' ? initial : JSON.stringify(initial));
  return {
    values,
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, value: string) => void values.set(key, value),
  };
}

const valid = {
  version: 1,
  desktopDnd: { enabled: true, until: '2026-12-16T10:00:00.000Z' },
  popupPosition: 'top-right',
  soundEnabled: false,
  previewByOrganization: { 'demo.qiro.test': 'sender-only', 'https://acme.example': 'organization-only' },
  backgroundOrganizationIds: ['demo.qiro.test'],
};

describe('DesktopNotificationSettings', () => {
  it('reads a valid record as stored', () => {
    expect(new DesktopNotificationSettings(memoryStorage(valid)).read()).toEqual(valid);
  });

  it.each([
    ['21 background organisations', { ...valid, backgroundOrganizationIds: Array.from({ length: 21 }, (_, i) => `org${i}.test`) }],
    ['a duplicate background organisation', { ...valid, backgroundOrganizationIds: ['a.test', 'a.test'] }],
    ['an unknown key', { ...valid, extra: true }],
    ['until without milliseconds', { ...valid, desktopDnd: { enabled: true, until: '2026-12-16T10:00:00Z' } }],
    ['until that is no date', { ...valid, desktopDnd: { enabled: true, until: '2026-13-45T10:00:00.000Z' } }],
    ['a preview key with a query', { ...valid, previewByOrganization: { 'https://acme.example/?a=1': 'sender-only' } }],
    ['an unknown preview level', { ...valid, previewByOrganization: { 'a.test': 'everything' } }],
    ['version 2', { ...valid, version: 2 }],
    ['corrupt JSON', '{"version":1'],
  ])('reads %s as the defaults and leaves it in place', (_name, stored) => {
    const storage = memoryStorage(stored);
    const before = storage.values.get(DESKTOP_NOTIFICATION_SETTINGS_KEY);
    const settings = new DesktopNotificationSettings(storage);
    expect(settings.read()).toEqual(settings.defaults());
    expect(storage.values.get(DESKTOP_NOTIFICATION_SETTINGS_KEY)).toBe(before);
  });

  it('gives fresh defaults each time', () => {
    const settings = new DesktopNotificationSettings(null);
    const first = settings.defaults();
    first.previewByOrganization['a.test'] = 'sender-only';
    expect(settings.defaults().previewByOrganization).toEqual({});
  });

  it('without storage reads the defaults and drops writes', () => {
    const settings = new DesktopNotificationSettings(null);
    expect(settings.setSoundEnabled(false).soundEnabled).toBe(false);
    expect(settings.read().soundEnabled).toBe(true);
  });

  it('replaces one field at a time over an invalid stored record', () => {
    const storage = memoryStorage({ ...valid, extra: 1 });
    const settings = new DesktopNotificationSettings(storage);
    settings.setPopupPosition('bottom-left');
    expect(JSON.parse(storage.values.get(DESKTOP_NOTIFICATION_SETTINGS_KEY)!)).toEqual({ ...settings.defaults(), popupPosition: 'bottom-left' });
  });

  it('counts do-not-disturb as active strictly before its end', () => {
    const settings = new DesktopNotificationSettings(memoryStorage());
    settings.setDesktopDnd({ enabled: true, until: '2026-12-16T10:00:00.000Z' });
    expect(settings.isDesktopDndActive('2026-12-16T09:59:59.999Z')).toBe(true);
    expect(settings.isDesktopDndActive('2026-12-16T10:00:00.000Z')).toBe(false);
    settings.setDesktopDnd({ enabled: true, until: null });
    expect(settings.isDesktopDndActive('2099-01-01T00:00:00.000Z')).toBe(true);
    expect(() => settings.setDesktopDnd({ enabled: true, until: '2026-12-16' })).toThrow(settingsMessages.invalidDnd);
  });

  it('never lets a local preview relax the service maximum', () => {
    const settings = new DesktopNotificationSettings(memoryStorage());
    expect(() => settings.setPreview('a.test', 'sender-and-preview', 'sender-only')).toThrow(settingsMessages.relaxedPreview);
    expect(() => settings.setPreview('Not An Id', 'sender-only', 'sender-only')).toThrow(settingsMessages.invalidOrganization);
    settings.setPreview('a.test', 'sender-and-preview', 'sender-and-preview');
    expect(settings.effectivePreview('a.test', 'organization-only')).toBe('organization-only');
    expect(settings.effectivePreview('a.test', 'sender-and-preview')).toBe('sender-and-preview');
    expect(settings.effectivePreview('b.test', 'sender-only')).toBe('sender-only');
    expect(settings.effectivePreview('constructor', 'sender-only')).toBe('sender-only');
  });

  it('checks the background selection before writing it in the given order', () => {
    const storage = memoryStorage();
    const settings = new DesktopNotificationSettings(storage);
    expect(() => settings.setBackgroundOrganizations(Array.from({ length: 21 }, (_, i) => `o${i}.test`))).toThrow(settingsMessages.tooManyBackground);
    expect(() => settings.setBackgroundOrganizations(['a.test', 'a.test'])).toThrow(settingsMessages.invalidBackground);
    expect(() => settings.setBackgroundOrganizations(['-bad.test'])).toThrow(settingsMessages.invalidBackground);
    expect(storage.values.size).toBe(0);
    settings.setBackgroundOrganizations(['b.test', 'a.test']);
    expect(settings.read().backgroundOrganizationIds).toEqual(['b.test', 'a.test']);
  });
});
