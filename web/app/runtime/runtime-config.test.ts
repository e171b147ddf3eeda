import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  applyTenantConfiguration,
  currentRuntimeConfig,
  defaultRuntimeConfig,
  derivedRuntimeConfig,
  isLocalDevelopmentConfig,
  isRuntimeConfigured,
  isValidRuntimeConfig,
  readStoredRuntimeConfig,
  RUNTIME_CONFIG_KEY,
  tenantOrigin,
} from './runtime-config';
import { normalizeTenantDomain, readStoredTenantDomain, TENANT_DOMAIN_KEY } from './tenant-domain';
import { openPageAt, restorePage } from './test-page';


function config(overrides: Record<string, unknown> = {}) {
  return {
    apiBaseUrl: 'https://api.acme.example',
    chatApiUrl: 'https://chat.acme.example',
    chatWsUrl: 'wss://chat.acme.example/ws',
    appEnvTitle: 'Acme',
    desktopDownloadUrl: 'https://downloads.elsewhere.example/qiro',
    ...overrides,
  };
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  restorePage();
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
});

describe('normalizeTenantDomain', () => {
  it.each([
    ['  Acme.Example.  ', 'acme.example'],
    ['https://App.Acme.example:8443/panel?x=1#top', 'app.acme.example'],
    ['acme.example/some/path', 'acme.example'],
    ['acme.example?query', 'acme.example'],
    ['a-b.c-d.example', 'a-b.c-d.example'],
    ['localhost', null],
    ['https://localhost/', null],
    ['printer.local', null],
    ['intranet', null],
    ['', null],
    ['   ', null],
    ['-acme.example', null],
    ['acme-.example', null],
    ['acme..example', null],
    ['http://[::1]/', null],
    [`${'a'.repeat(64)}.example`, null],
    [42, null],
    // As a person types them: a Persian name, a port, Persian digits.
    ['دمو.ایران', 'xn--ugb8bj.xn--mgba3a4f16a'],
    ['https://دمو.ایران/', 'xn--ugb8bj.xn--mgba3a4f16a'],
    ['demo.qiro.test:443', 'demo.qiro.test'],
    ['https://demo.qiro.test:443', 'demo.qiro.test'],
    ['demo۲.qiro.test', 'demo2.qiro.test'],
    ['demo٣.qiro.test', 'demo3.qiro.test'],
    ['sara@acme.example', null],
    [`${'a'.repeat(63)}.${'b'.repeat(63)}.${'c'.repeat(63)}.${'d'.repeat(61)}`, `${'a'.repeat(63)}.${'b'.repeat(63)}.${'c'.repeat(63)}.${'d'.repeat(61)}`],
    [`${'a'.repeat(63)}.${'b'.repeat(63)}.${'c'.repeat(63)}.${'d'.repeat(62)}`, null],
  ])('%j → %j', (input, expected) => {
    expect(normalizeTenantDomain(input)).toBe(expected);
  });

  it('removes a stored domain that no longer normalises', () => {
    localStorage.setItem(TENANT_DOMAIN_KEY, 'localhost');
    expect(readStoredTenantDomain()).toBeNull();
    expect(localStorage.getItem(TENANT_DOMAIN_KEY)).toBeNull();
  });
});

describe('isValidRuntimeConfig', () => {
  it.each([
    ['a sibling subdomain of the page', 'https://app.acme.example/', config(), true],
    ['an unrelated domain', 'https://app.acme.example/', config({ chatApiUrl: 'https://chat.other.example' }), false],
    ['the parent domain itself', 'https://app.acme.example/', config({ apiBaseUrl: 'https://acme.example' }), true],
    ['plain http off a local page', 'https://app.acme.example/', config({ apiBaseUrl: 'http://api.acme.example' }), false],
    ['a blank notification address', 'https://app.acme.example/', config({ notificationApiUrl: '  ' }), true],
    ['a notification address elsewhere', 'https://app.acme.example/', config({ notificationApiUrl: 'https://n.other.example' }), false],
    ['a blank title', 'https://app.acme.example/', config({ appEnvTitle: '  ' }), false],
    ['an http download page', 'https://app.acme.example/', config({ desktopDownloadUrl: 'http://acme.example/d' }), false],
    ['an http logo', 'https://app.acme.example/', config({ appEnvLogoUrl: 'http://acme.example/logo.png' }), false],
    ['a ws chat socket off a local page', 'https://app.acme.example/', config({ chatWsUrl: 'ws://chat.acme.example' }), false],
    ['a chat socket over https', 'https://app.acme.example/', config({ chatWsUrl: 'https://chat.acme.example' }), false],
    ['http and ws from a local page', 'http://localhost:5151/', config({ apiBaseUrl: 'http://localhost:5180', chatApiUrl: 'http://localhost:5180', chatWsUrl: 'ws://localhost:5180' }), true],
    ['not an object', 'https://app.acme.example/', 'config', false],
  ])('%s', (_name, page, value, valid) => {
    openPageAt(page);
    expect(isValidRuntimeConfig(value)).toBe(valid);
  });

  it('accepts any secure host once a tenant domain is stored, and only secure protocols', () => {
    openPageAt('https://app.acme.example/');
    localStorage.setItem(TENANT_DOMAIN_KEY, 'acme.example');
    expect(isValidRuntimeConfig(config({ chatApiUrl: 'https://chat.other.example' }))).toBe(true);
    openPageAt('http://localhost:5151/');
    expect(isValidRuntimeConfig(config({ apiBaseUrl: 'http://localhost:5180' }))).toBe(false);
  });

  it("holds a given tenant's addresses to that tenant's parent domain", () => {
    openPageAt('http://localhost:5151/');
    expect(isValidRuntimeConfig(config(), 'app.acme.example')).toBe(true);
    expect(isValidRuntimeConfig(config(), 'other.example')).toBe(false);
    expect(isValidRuntimeConfig(config({ apiBaseUrl: 'http://api.acme.example' }), 'acme.example')).toBe(false);
  });
});

describe('isLocalDevelopmentConfig', () => {
  const local = {
    apiBaseUrl: 'http://127.0.0.1:5180',
    chatApiUrl: 'http://localhost:5180',
    chatWsUrl: 'ws://dev.local:5180',
    appEnvTitle: 'Dev',
    desktopDownloadUrl: 'http://127.0.0.1:5180/download',
  };
  it.each([
    ['every address local, any protocol', local, true],
    ['a local notification address', { ...local, notificationApiUrl: 'https://127.0.0.1:5181' }, true],
    ['a remote notification address', { ...local, notificationApiUrl: 'https://n.acme.example' }, false],
    ['one remote address', { ...local, chatApiUrl: 'https://chat.acme.example' }, false],
    ['a blank socket address', { ...local, chatWsUrl: ' ' }, false],
    ['a blank download text', { ...local, desktopDownloadUrl: '' }, false],
    ['a logo that does not parse', { ...local, appEnvLogoUrl: 'not a url' }, false],
  ])('%s → %s', (_name, value, expected) => {
    openPageAt('https://app.acme.example/');
    expect(isLocalDevelopmentConfig(value)).toBe(expected);
  });
});

describe('stored configuration', () => {
  it('removes a value that is not JSON and falls back to the derived configuration', () => {
    openPageAt('https://app.acme.example/');
    localStorage.setItem(RUNTIME_CONFIG_KEY, '{');
    expect(readStoredRuntimeConfig()).toBeNull();
    expect(localStorage.getItem(RUNTIME_CONFIG_KEY)).toBeNull();
    expect(currentRuntimeConfig()).toEqual(derivedRuntimeConfig());
  });

  it('removes a parsed value that is neither valid nor local', () => {
    openPageAt('https://app.acme.example/');
    localStorage.setItem(RUNTIME_CONFIG_KEY, JSON.stringify(config({ apiBaseUrl: 'https://evil.example' })));
    expect(readStoredRuntimeConfig()).toBeNull();
    expect(localStorage.getItem(RUNTIME_CONFIG_KEY)).toBeNull();
  });

  it('behaves as empty when storage throws', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('disabled');
    });
    expect(readStoredRuntimeConfig()).toBeNull();
    expect(isRuntimeConfigured()).toBe(false);
    vi.restoreAllMocks();
  });

  it('applyTenantConfiguration stores both keys, or neither for an invalid configuration', () => {
    openPageAt('https://app.acme.example/');
    expect(applyTenantConfiguration('Acme.Example', config())).toBe(true);
    expect(isRuntimeConfigured()).toBe(true);
    expect(applyTenantConfiguration('acme.example', config({ chatWsUrl: 'http://x.example' }))).toBe(false);
    expect(localStorage.getItem(TENANT_DOMAIN_KEY)).toBeNull();
    expect(localStorage.getItem(RUNTIME_CONFIG_KEY)).toBeNull();
    expect(applyTenantConfiguration('localhost', config())).toBe(false);
    expect(localStorage.length).toBe(0);
  });
});

describe('default and derived configurations', () => {
  it('derives the addresses from an https page', () => {
    openPageAt('https://app.acme.example:8443/panel');
    expect(derivedRuntimeConfig()).toEqual({
      apiBaseUrl: 'https://app.acme.example:8443',
      chatApiUrl: 'https://app.acme.example:8443',
      chatWsUrl: 'wss://app.acme.example:8443',
      appEnvTitle: 'QiroDesk',
      desktopDownloadUrl: 'https://app.acme.example:8443/download',
    });
  });

  it('takes the build default when its three addresses are set, filling title and download page', () => {
    expect(defaultRuntimeConfig()).toBeNull();
    vi.stubEnv('VITE_QIRO_API_BASE_URL', ' https://api.qiro.example ');
    vi.stubEnv('VITE_QIRO_CHAT_API_URL', 'https://chat.qiro.example');
    vi.stubEnv('VITE_QIRO_CHAT_WS_URL', 'wss://chat.qiro.example');
    expect(defaultRuntimeConfig()).toEqual({
      apiBaseUrl: 'https://api.qiro.example',
      chatApiUrl: 'https://chat.qiro.example',
      chatWsUrl: 'wss://chat.qiro.example',
      appEnvTitle: 'QiroDesk',
      desktopDownloadUrl: 'https://api.qiro.example/download',
    });
  });

  it("names the tenant's origin, never the desktop host's own page host", () => {
    openPageAt('qiro://localhost/index.html');
    localStorage.setItem(RUNTIME_CONFIG_KEY, JSON.stringify(config()));
    localStorage.setItem(TENANT_DOMAIN_KEY, 'acme.example');
    expect(tenantOrigin()).toBe('https://acme.example');
    localStorage.removeItem(TENANT_DOMAIN_KEY);
    openPageAt('http://localhost:5151/');
    localStorage.setItem(RUNTIME_CONFIG_KEY, JSON.stringify(config({ apiBaseUrl: 'http://localhost:5180', chatApiUrl: 'http://localhost:5180', chatWsUrl: 'ws://localhost:5180' })));
    expect(tenantOrigin()).toBe('');
  });
});
