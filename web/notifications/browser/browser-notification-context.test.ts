// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { deriveBrowserNotificationContext, sessionIdOfAccessToken } from './browser-notification-context';
import { BROWSER_NOTIFICATION_SETTINGS_KEY, readBrowserNotificationSettings } from './browser-notification-settings';

const token = (claims: unknown) =>
  `e30.${btoa(String.fromCharCode(...new TextEncoder().encode(JSON.stringify(claims)))).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '')}.signature`;

const config = { apiBaseUrl: 'https://api.acme.example', notificationApiUrl: ' https://notify.acme.example ', appEnvTitle: 'Acme' };

describe('browser notification context', () => {
  it.each<[string, string | null, string | null]>([
    ['an unpadded base64url claim', token({ session_id: 'sess-ü?>' }), 'sess-ü?>'],
    ['an empty session id', token({ session_id: '' }), null],
    ['a numeric session id', token({ session_id: 7 }), null],
    ['an opaque token', 'qat_abcdef', null],
    ['a payload that is no JSON', 'a.bm90IGpzb24.c', null],
    ['no token', null, null],
  ])('reads the session id of %s', (_, accessToken, expected) => {
    expect(sessionIdOfAccessToken(accessToken)).toBe(expected);
  });

  it('needs a person with a loaded profile that does not require a password change', () => {
    const sources = { personId: 'p1', mustChangePassword: false, accessToken: token({ session_id: 's1' }), runtimeConfig: config, activeOrganizationId: null };
    expect(deriveBrowserNotificationContext(sources)).toEqual({
      personId: 'p1',
      sessionId: 's1',
      organizationId: 'https://api.acme.example',
      organizationName: 'Acme',
      apiOrigin: 'https://notify.acme.example',
    });
    expect(deriveBrowserNotificationContext({ ...sources, activeOrganizationId: 'acme.example', runtimeConfig: { ...config, notificationApiUrl: ' ' } }))
      .toMatchObject({ organizationId: 'acme.example', apiOrigin: 'https://api.acme.example' });
    expect(deriveBrowserNotificationContext({ ...sources, mustChangePassword: null })).toBeNull();
    expect(deriveBrowserNotificationContext({ ...sources, mustChangePassword: true })).toBeNull();
    expect(deriveBrowserNotificationContext({ ...sources, personId: null })).toBeNull();
  });
});

describe('browser notification settings', () => {
  const read = (text: string | null) => readBrowserNotificationSettings({ getItem: (key) => (key === BROWSER_NOTIFICATION_SETTINGS_KEY ? text : null) });
  const defaults = { soundEnabled: true, previewByOrganization: {} };

  it.each([
    ['nothing stored', null],
    ['unparsable text', '{'],
    ['a text sound flag', '{"soundEnabled":"yes","previewByOrganization":{}}'],
    ['an unknown preview level', '{"soundEnabled":false,"previewByOrganization":{"a":"everything"}}'],
    ['previews as a list', '{"soundEnabled":false,"previewByOrganization":[]}'],
  ])('reads %s as the defaults', (_, text) => {
    expect(read(text)).toEqual(defaults);
  });

  it('honours a stored value and tolerates other keys', () => {
    expect(read('{"soundEnabled":false,"previewByOrganization":{"acme.example":"sender-only"},"theme":1}')).toEqual({
      soundEnabled: false,
      previewByOrganization: { 'acme.example': 'sender-only' },
    });
    expect(readBrowserNotificationSettings(null)).toEqual(defaults);
  });
});
