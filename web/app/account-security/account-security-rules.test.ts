// @vitest-environment node
import { describe, expect, test } from 'vitest';
import type { ApiKey } from '../contracts/account-security';
import { grantablePermissions, keysMatching } from './api-key-search';
import { isUnidentifiedSession, sessionDeviceKind, sessionDeviceTitle, sessionsInOrder } from './session-device';

const device = (deviceType: string | null, browser: string | null, os: string | null = null, deviceName: string | null = null) => ({ deviceType, browser, os, deviceName });

describe('session device', () => {
  test.each([
    [device('desktop', 'QiroDesk/1.4.0', 'Linux'), 'desktop', 'دسکتاپ روی Linux'],
    [device('desktop', 'QIRODESK', null), 'desktop', 'برنامه دسکتاپ'],
    [device('desktop', 'MyApp Electron/30'), 'desktop', 'برنامه دسکتاپ'],
    [device('desktop', null, 'Windows'), 'desktop', 'دسکتاپ روی Windows'],
    [device('desktop', 'Chrome 130', 'Linux'), 'web', 'وب روی Linux'],
    [device('desktop', 'Firefox 128'), 'web', 'وب'],
    [device('mobile', 'Chrome 130', 'Android'), 'mobile', 'موبایل روی Android'],
    [device('tablet', null), 'tablet', 'تبلت'],
    [device('tv', 'Some Browser'), 'web', 'وب'],
    [device('tv', null, null, 'Living room'), 'unknown', 'Living room'],
    [device(null, null), 'unknown', 'دستگاه ناشناس'],
  ])('%j is %s, titled %s', (facts, kind, title) => {
    expect(sessionDeviceKind(facts)).toBe(kind);
    expect(sessionDeviceTitle(facts)).toBe(title);
  });

  test('only a session with no device facts at all is unidentified', () => {
    expect(isUnidentifiedSession(device(null, null, 'Linux'))).toBe(true);
    expect(isUnidentifiedSession(device(null, null, null, 'Phone'))).toBe(false);
  });

  test('the current session comes first, the others keep their order', () => {
    const sessions = [{ id: 'a', isCurrent: false }, { id: 'b', isCurrent: false }, { id: 'c', isCurrent: true }, { id: 'd', isCurrent: false }];
    expect(sessionsInOrder(sessions).map((session) => session.id)).toEqual(['c', 'a', 'b', 'd']);
  });
});

const key = (name: string, description: string | null, keyPrefix: string): ApiKey => ({
  id: name,
  name,
  description,
  keyPrefix,
  maskedKey: `${keyPrefix}••••••••abcd`,
  permissions: ['read'],
  status: 'active',
  createdAt: null,
  lastUsedAt: null,
  expiresAt: null,
});

describe('API keys', () => {
  const keys = [key('Main', null, 'qk_AbC123xyz'), key('Reports', 'گزارش ماهانه', 'qk_Zz9876poi')];

  test.each([
    ['part of a prefix in another case', 'abc12', ['Main']],
    ['the description', 'ماهانه', ['Reports']],
    ['the masked end both share', 'ABCD', ['Main', 'Reports']],
    ['blanks only', '   ', ['Main', 'Reports']],
    ['nothing that matches', 'nope', []],
  ])('a search for %s', (_name, search, names) => {
    expect(keysMatching(keys, search).map((entry) => entry.name)).toEqual(names);
  });

  test('administrators may grant five permissions, everyone else three', () => {
    expect(grantablePermissions(false)).toEqual(['read', 'write', 'delete']);
    expect(grantablePermissions(true)).toEqual(['read', 'write', 'delete', 'changelog:write', 'admin']);
  });
});
