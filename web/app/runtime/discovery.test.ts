import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DISCOVERY_TIMEOUT_MS, discoverRuntimeConfig, discoverRuntimeConfigResult, rediscoverRuntimeConfig } from './discovery';
import { RUNTIME_CONFIG_KEY } from './runtime-config';
import { TENANT_DOMAIN_KEY } from './tenant-domain';
import { acmeRuntimeConfig, openPageAt, restorePage } from './test-page';

const acme = acmeRuntimeConfig;

let fetchMock: ReturnType<typeof vi.fn>;
function answer(status: number, body: unknown) {
  fetchMock.mockResolvedValue(
    new Response(typeof body === 'string' ? body : JSON.stringify(body), { status }),
  );
}

beforeEach(() => {
  localStorage.clear();
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
  vi.stubEnv('VITE_QIRO_DISCOVERY_ORIGIN', 'https://discovery.qiro.example/');
  openPageAt('https://qiro.example/');
});
afterEach(() => {
  restorePage();
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
});

describe('discoverRuntimeConfig', () => {
  it('asks the discovery origin for the normalised, encoded domain without credentials', async () => {
    answer(200, acme);
    expect(await discoverRuntimeConfig('  APP.Acme.Example. ')).toEqual(acme);
    expect(fetchMock).toHaveBeenCalledExactlyOnceWith(
      'https://discovery.qiro.example/api/runtime-config?domain=app.acme.example',
      { credentials: 'omit', headers: { Accept: 'application/json' }, signal: expect.any(AbortSignal) },
    );
    expect(localStorage.length).toBe(0);
  });

  it.each([
    ['a 404', 404, { code: 'NOT_FOUND' }],
    ['a 500', 500, acme],
    ['a body that is not JSON', 200, '<html>'],
    ['an answer for another domain', 200, { ...acme, apiBaseUrl: 'https://api.other.example' }],
    ['an insecure answer', 200, { ...acme, chatWsUrl: 'ws://chat.acme.example' }],
  ])('gives null for %s and stores nothing', async (_name, status, body) => {
    answer(status, body);
    expect(await discoverRuntimeConfig('acme.example')).toBeNull();
    expect(localStorage.length).toBe(0);
  });

  it.each([
    ['a 404', () => answer(404, { code: 'NOT_FOUND' }), 'not-found'],
    ['an answer for another domain', () => answer(200, { ...acme, apiBaseUrl: 'https://api.other.example' }), 'not-found'],
    ['an HTML page', () => answer(200, '<html>captive</html>'), 'unreachable'],
    ['a cut-off body', () => answer(200, '{"apiBaseUrl":"https://api.acme.ex'), 'unreachable'],
    ['a network failure', () => fetchMock.mockRejectedValue(new TypeError('Failed to fetch')), 'unreachable'],
    ['an answer slower than the limit', () => fetchMock.mockRejectedValue(new DOMException('signal timed out', 'TimeoutError')), 'timeout'],
  ])('names why %s found nothing', async (_name, arrange, failure) => {
    arrange();
    expect(await discoverRuntimeConfigResult('acme.example')).toEqual({ failure });
  });

  it('gives up after its time limit', async () => {
    vi.useFakeTimers();
    fetchMock.mockImplementation(
      (_url: string, init: RequestInit) =>
        new Promise((_resolve, reject) => init.signal?.addEventListener('abort', () => reject(init.signal?.reason))),
    );
    const pending = discoverRuntimeConfigResult('acme.example');
    await vi.advanceTimersByTimeAsync(DISCOVERY_TIMEOUT_MS);
    expect(await pending).toEqual({ failure: 'timeout' });
    vi.useRealTimers();
  });

  it('gives null for a network failure', async () => {
    fetchMock.mockRejectedValue(new TypeError('Failed to fetch'));
    expect(await discoverRuntimeConfig('acme.example')).toBeNull();
  });

  it('never sends an invalid domain to the network', async () => {
    expect(await discoverRuntimeConfig('localhost')).toBeNull();
    expect(await discoverRuntimeConfig('a/b?c')).toBeNull();
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it("accepts a developer's local configuration", async () => {
    const local = { ...acme, apiBaseUrl: 'http://127.0.0.1:5180', chatApiUrl: 'http://127.0.0.1:5180', chatWsUrl: 'ws://127.0.0.1:5180' };
    answer(200, local);
    expect(await discoverRuntimeConfig('demo.qiro.test')).toEqual(local);
  });

  it("is the page's own origin when the build names no discovery service", async () => {
    vi.stubEnv('VITE_QIRO_DISCOVERY_ORIGIN', '');
    answer(404, {});
    await discoverRuntimeConfig('acme.example');
    expect(fetchMock.mock.calls[0]?.[0]).toBe('https://qiro.example/api/runtime-config?domain=acme.example');
  });

  describe('in a development desktop host that names its test service', () => {
    const named = { discoveryOrigin: 'https://127.0.0.1:40123' };
    beforeEach(() => Object.defineProperty(window, '__QIRO_DEVELOPMENT__', { value: named, configurable: true }));
    afterEach(() => Reflect.deleteProperty(window, '__QIRO_DEVELOPMENT__'));

    it.each([
      ['a web build made for that host asks the test service', 'on', 'https://127.0.0.1:40123'],
      ['any other web build keeps its build setting', '', 'https://discovery.qiro.example'],
    ])('%s', async (_name, developmentHost, origin) => {
      vi.stubEnv('VITE_QIRO_DEVELOPMENT_HOST', developmentHost);
      answer(404, {});
      await discoverRuntimeConfig('demo.qiro.test');
      expect(fetchMock.mock.calls[0]?.[0]).toBe(`${origin}/api/runtime-config?domain=demo.qiro.test`);
    });
  });
});

describe('rediscoverRuntimeConfig', () => {
  it('asks for the stored tenant and stores what it finds', async () => {
    localStorage.setItem(TENANT_DOMAIN_KEY, 'acme.example');
    answer(200, acme);
    expect(await rediscoverRuntimeConfig()).toEqual(acme);
    expect(fetchMock.mock.calls[0]?.[0]).toContain('domain=acme.example');
    expect(JSON.parse(localStorage.getItem(RUNTIME_CONFIG_KEY) ?? 'null')).toEqual(acme);
  });

  it("asks for the page's host when no tenant is stored", async () => {
    openPageAt('https://app.acme.example/panel');
    answer(200, acme);
    expect(await rediscoverRuntimeConfig()).toEqual(acme);
    expect(fetchMock.mock.calls[0]?.[0]).toContain('domain=app.acme.example');
  });

  it.each(['http://localhost:5151/', 'http://127.0.0.1:8080/', 'http://box.local/'])(
    'makes no request from the local page %s',
    async (page) => {
      openPageAt(page);
      expect(await rediscoverRuntimeConfig()).toBeNull();
      expect(fetchMock).not.toHaveBeenCalled();
    },
  );

  it('changes nothing when nothing is found', async () => {
    localStorage.setItem(TENANT_DOMAIN_KEY, 'acme.example');
    localStorage.setItem(RUNTIME_CONFIG_KEY, JSON.stringify(acme));
    answer(404, {});
    expect(await rediscoverRuntimeConfig()).toBeNull();
    expect(JSON.parse(localStorage.getItem(RUNTIME_CONFIG_KEY) ?? 'null')).toEqual(acme);
  });
});
