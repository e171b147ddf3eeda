import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { coreInstance } from '../api/instances';
import { readStoredRuntimeConfig, RUNTIME_CONFIG_KEY } from '../runtime/runtime-config';
import { readStoredTenantDomain } from '../runtime/tenant-domain';
import { bootstrapDesktopOrganizations, resetDesktopBootstrap } from './desktop-bootstrap';
import { organizationMessages } from './messages';
import { activeServerId, forgetDesktopOrganizations, listServerProfiles } from './organization-store';
import { desktopHost, sampleProfile, sampleServer } from './test-organizations';

const acme = sampleProfile('acme');
const beta = sampleProfile('beta');

beforeEach(() => {
  localStorage.clear();
  forgetDesktopOrganizations();
  resetDesktopBootstrap();
});
afterEach(() => {
  delete window.__QIRO_HOST__;
  vi.restoreAllMocks();
});

const activations = (host: ReturnType<typeof desktopHost>) =>
  host.calls.filter((call) => call.command === 'set_active_notification_organization').map((call) => call.args?.organizationId);

describe('bootstrapDesktopOrganizations', () => {
  it.each([
    ['no active organisation', null],
    ['an active organisation missing from its list', 'gone.example'],
  ])('with %s takes the first one into use and makes it active on the host', async (_name, active) => {
    const host = desktopHost([acme, beta], active);
    window.__QIRO_HOST__ = host;
    localStorage.setItem('qiro-desk.session', JSON.stringify({ access_token: 'bare', expires_at: 5 }));
    expect(await bootstrapDesktopOrganizations()).toEqual({ status: 'ready', hasHost: true });
    expect(readStoredTenantDomain()).toBe('acme.example');
    expect(readStoredRuntimeConfig()).toEqual(sampleServer('acme').runtimeConfig);
    expect(coreInstance.defaults.baseURL).toBe('https://api.acme.example');
    expect(document.title).toBe('QiroDesk | Acme');
    expect(activeServerId()).toBe('acme.example');
    expect(JSON.parse(localStorage.getItem('qiro-desk.session:acme.example') ?? '{}').access_token).toBe('bare');
    expect(localStorage.getItem('qiro-desk.session')).toBeNull();
    await vi.waitFor(() => expect(host.state.active).toBe('acme.example'));
    expect(host.emitted.map((message) => message.payload)).toEqual([
      { version: 1, type: 'active-organization-changed', organizationId: 'acme.example' },
    ]);
  });

  it("takes each organisation's addresses from discovery, and the origins the host keeps where it does not answer", async () => {
    window.__QIRO_HOST__ = desktopHost([acme, beta], 'acme.example');
    const prefixed = {
      ...sampleServer('acme').runtimeConfig,
      apiBaseUrl: 'https://api.acme.example/tenants/acme',
      chatApiUrl: 'https://chat.acme.example/tenants/acme',
      chatWsUrl: 'wss://live.acme.example/tenants/acme',
      desktopDownloadUrl: 'https://files.acme.example/get',
    };
    const asked: string[] = [];
    vi.spyOn(globalThis, 'fetch').mockImplementation(async (input) => {
      const domain = new URL(String(input)).searchParams.get('domain')!;
      asked.push(domain);
      if (domain === 'acme.example') return Response.json(prefixed);
      throw new TypeError('offline');
    });
    expect(await bootstrapDesktopOrganizations()).toEqual({ status: 'ready', hasHost: true });
    expect(asked.sort()).toEqual(['acme.example', 'beta.example']);
    expect(readStoredRuntimeConfig()).toEqual(prefixed);
    expect(coreInstance.defaults.baseURL).toBe('https://api.acme.example/tenants/acme');
    const [first, second] = listServerProfiles();
    expect(first?.runtimeConfig).toEqual(prefixed);
    expect(second?.runtimeConfig).toEqual(sampleServer('beta').runtimeConfig);
  });

  it("chooses the host's active organisation without writing it again", async () => {
    const host = desktopHost([acme, beta], 'beta.example');
    window.__QIRO_HOST__ = host;
    expect(await bootstrapDesktopOrganizations()).toMatchObject({ hasHost: true });
    expect(readStoredTenantDomain()).toBe('beta.example');
    expect(activations(host)).toEqual([]);
  });

  it.each([
    ['no organisation', []],
    ['an organisation whose label is not a domain', [{ ...acme, connectionLabel: 'localhost' }]],
  ])('with %s clears the configuration and the session and is ready without host', async (_name, profiles) => {
    window.__QIRO_HOST__ = desktopHost(profiles);
    localStorage.setItem(RUNTIME_CONFIG_KEY, '{}');
    localStorage.setItem('qiro-desk:desktop-tenant-domain', 'old.example');
    localStorage.setItem('qiro-desk.session', JSON.stringify({ access_token: 'a' }));
    expect(await bootstrapDesktopOrganizations()).toEqual({ status: 'ready', hasHost: false });
    expect(localStorage.length).toBe(0);
  });

  it.each([
    ['with the general text when the host fails', 'profile file unreadable', [acme], organizationMessages.bootstrapFailed],
    ['when the host answers a bad profile', null, [{ ...acme, apiOrigin: 'ftp://x' }], 'invalid profile response'],
  ])('is blocked %s', async (_name, failure, profiles, error) => {
    const host = desktopHost(profiles);
    if (failure !== null) host.failNext(failure);
    window.__QIRO_HOST__ = host;
    expect(await bootstrapDesktopOrganizations()).toEqual({ status: 'blocked', hasHost: false, error });
  });

  it('is blocked when the host refuses to make its first organisation active', async () => {
    const host = desktopHost([acme], null);
    host.commands.set('set_active_notification_organization', () => {
      throw 'notification profile store unavailable';
    });
    window.__QIRO_HOST__ = host;
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(await bootstrapDesktopOrganizations()).toEqual({ status: 'blocked', hasHost: false, error: organizationMessages.bootstrapFailed });
    expect(host.emitted).toEqual([]);
  });

  it('runs once per page until reset, and answers ready without host in a browser', async () => {
    expect(await bootstrapDesktopOrganizations()).toEqual({ status: 'ready', hasHost: false });
    const host = desktopHost([acme]);
    window.__QIRO_HOST__ = host;
    const first = bootstrapDesktopOrganizations();
    expect(bootstrapDesktopOrganizations()).toBe(first);
    await first;
    resetDesktopBootstrap();
    await bootstrapDesktopOrganizations();
    expect(host.calls.filter((call) => call.command === 'list_notification_profiles')).toHaveLength(2);
  });
});
