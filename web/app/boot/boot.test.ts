import axios, { AxiosHeaders, type AxiosAdapter } from 'axios';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeHostBridge, type FakeHostBridge } from '../../desktop/host-bridge-fake';
import type { NotificationProfile } from '../../notifications/organizations/notification-profile';
import { resetDesktopBootstrap } from '../organizations/desktop-bootstrap';
import { forgetDesktopOrganizations } from '../organizations/organization-store';
import { chatInstance, coreInstance, notificationInstance } from '../api/instances';
import { apiMutator } from '../api/mutator';
import { bootMainWindow, prepareMainModule } from './boot';
import { acmeRuntimeConfig, openPageAt, restorePage } from '../runtime/test-page';

interface Seen {
  url: string;
  base: string | undefined;
  authorization: string | undefined;
  client: string | undefined;
}
let seen: Seen[];
const adapter: AxiosAdapter = async (config) => {
  const headers = AxiosHeaders.from(config.headers);
  seen.push({
    url: config.url ?? '',
    base: config.baseURL,
    authorization: headers.get('Authorization')?.toString(),
    client: headers.get('X-Qiro-Client')?.toString(),
  });
  const data = config.url === '/v1/auth/refresh' ? { accessToken: 'a2', refreshToken: 'r2', expiresIn: 900 } : {};
  return { status: 200, statusText: 'OK', headers: {}, config, data };
};

const acme = acmeRuntimeConfig;

const acmeProfile: NotificationProfile = {
  organizationId: 'acme.example',
  title: 'Acme',
  apiOrigin: 'https://api.acme.example',
  chatApiOrigin: 'https://chat.acme.example',
  notificationSocketOrigin: 'wss://api.acme.example',
  logoUrl: null,
  backgroundEnabled: true,
  connectionLabel: 'acme.example',
};

beforeAll(() => {
  // The desktop host is there from the first line of the page, before the module is evaluated.
  window.__QIRO_HOST__ = createFakeHostBridge();
  prepareMainModule();
  delete window.__QIRO_HOST__;
});

beforeEach(() => {
  seen = [];
  localStorage.clear();
  forgetDesktopOrganizations();
  resetDesktopBootstrap();
  axios.defaults.adapter = adapter;
  for (const instance of [coreInstance, chatInstance, notificationInstance]) instance.defaults.adapter = adapter;
});
afterEach(() => {
  delete window.__QIRO_HOST__;
  restorePage();
  vi.unstubAllGlobals();
});

describe('in a browser', () => {
  it('draws at once with the derived configuration and is reconfigured when discovery answers', async () => {
    openPageAt('https://app.acme.example/panel');
    let answerDiscovery: (response: Response) => void = () => undefined;
    vi.stubGlobal('fetch', vi.fn(() => new Promise<Response>((resolve) => (answerDiscovery = resolve))));
    const draw = vi.fn();
    const { rediscovery } = await bootMainWindow(draw);
    expect(draw).toHaveBeenCalledTimes(1);
    expect(document.title).toBe('QiroDesk | QiroDesk');
    expect(coreInstance.defaults.baseURL).toBe('https://app.acme.example');

    answerDiscovery(new Response(JSON.stringify(acme)));
    await rediscovery;
    expect(document.title).toBe('QiroDesk | Acme');
    expect(coreInstance.defaults.baseURL).toBe('https://api.acme.example');
    expect(chatInstance.defaults.baseURL).toBe('https://chat.acme.example');

    await apiMutator({ url: '/v1/me', method: 'GET' });
    expect(seen).toEqual([{ url: '/v1/me', base: 'https://api.acme.example', authorization: undefined, client: undefined }]);
  });

  it('keeps the first configuration when rediscovery fails', async () => {
    openPageAt('https://app.acme.example/');
    vi.stubGlobal('fetch', vi.fn().mockRejectedValue(new TypeError('offline')));
    const { rediscovery } = await bootMainWindow(() => undefined);
    await rediscovery;
    expect(coreInstance.defaults.baseURL).toBe('https://app.acme.example');
  });
});

describe('in the desktop host', () => {
  function desktop(profiles: NotificationProfile[]): { bridge: FakeHostBridge; release: () => void } {
    let release: () => void = () => undefined;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const bridge = createFakeHostBridge({
      list_notification_profiles: () => gate.then(() => profiles),
      read_active_notification_organization: () => (profiles[0] ? profiles[0].organizationId : null),
      try_acquire_refresh_lease: () => true,
      release_refresh_lease: () => null,
    });
    window.__QIRO_HOST__ = bridge;
    openPageAt('qiro://localhost/index.html');
    return { bridge, release };
  }

  it('waits for the organisation before drawing, names it in the title, and identifies every request', async () => {
    const { release } = desktop([acmeProfile]);
    const draw = vi.fn();
    const booting = bootMainWindow(draw);
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(draw).not.toHaveBeenCalled();
    release();
    await booting;
    expect(draw).toHaveBeenCalledTimes(1);
    expect(document.title).toBe('QiroDesk | Acme');
    await apiMutator({ url: '/v1/me', method: 'GET' });
    expect(seen[0]).toMatchObject({ base: 'https://api.acme.example', client: expect.stringMatching(/^QiroDesk\/0\.2\.44/) });
  });

  it('shows the product name twice when no organisation is stored', async () => {
    const { release } = desktop([]);
    release();
    await bootMainWindow(() => undefined);
    expect(document.title).toBe('QiroDesk | QiroDesk');
  });

  it("rotates the active organisation's tokens under the host's refresh lease", async () => {
    const { bridge, release } = desktop([acmeProfile]);
    release();
    localStorage.setItem(
      'qiro-desk.session:acme.example',
      JSON.stringify({ access_token: 'a1', refresh_token: 'r1', expires_at: Math.floor(Date.now() / 1000) + 10, user: { id: 'u' } }),
    );
    await bootMainWindow(() => undefined);
    await apiMutator({ url: '/v1/me', method: 'GET' });
    expect(seen.map((request) => [request.url, request.authorization])).toEqual([
      ['/v1/auth/refresh', undefined],
      ['/v1/me', 'Bearer a2'],
    ]);
    const leaseCommands = () => bridge.calls.map((call) => call.command).filter((command) => command.includes('lease'));
    // The lease is kept a moment after the rotation, until the other windows see the new session.
    expect(leaseCommands()).toEqual(['try_acquire_refresh_lease']);
    await vi.waitFor(() => expect(leaseCommands()).toEqual(['try_acquire_refresh_lease', 'release_refresh_lease']), { timeout: 3000 });
    expect(JSON.parse(localStorage.getItem('qiro-desk.session:acme.example') ?? '{}')).toMatchObject({
      access_token: 'a2',
      refresh_token: 'r2',
      user: { id: 'u' },
    });
  });
});
