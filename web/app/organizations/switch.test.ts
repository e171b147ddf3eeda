import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { coreInstance } from '../api/instances';
import { readStoredRuntimeConfig } from '../runtime/runtime-config';
import { readStoredTenantDomain, storeTenantDomain } from '../runtime/tenant-domain';
import { storeRuntimeConfig } from '../runtime/runtime-config';
import { setSessionOrganizationResolver } from '../session/session-store';
import { OrganizationSwitchError } from './errors';
import { ACTIVE_SERVER_ID_KEY, activeServerId, forgetDesktopOrganizations, loadServerProfiles, SERVER_PROFILES_KEY } from './organization-store';
import { registerSwitchCheckpoint, switchOrganization, type SwitchOptions } from './switch';
import { desktopHost, sampleProfile, sampleServer } from './test-organizations';

const acme = sampleServer('acme');
const beta = sampleServer('beta');
const session = (token: string) => JSON.stringify({ access_token: token, refresh_token: 'r', expires_at: 0, user: { id: 'u' } });

let unregister: (() => void)[] = [];
let queryClient: QueryClient;
let navigate: ReturnType<typeof vi.fn<(path: string) => void>>;
let reload: ReturnType<typeof vi.fn<() => void>>;
let options: SwitchOptions;

beforeEach(() => {
  localStorage.clear();
  forgetDesktopOrganizations();
  queryClient = new QueryClient();
  queryClient.setQueryData(['/v1/me'], { id: 'u' });
  navigate = vi.fn<(path: string) => void>();
  reload = vi.fn<() => void>();
  options = { navigate, reload, queryClient };
});
afterEach(() => {
  for (const stop of unregister) stop();
  unregister = [];
  delete window.__QIRO_HOST__;
  setSessionOrganizationResolver(null);
  vi.restoreAllMocks();
});

function browserOnAcme() {
  localStorage.setItem(SERVER_PROFILES_KEY, JSON.stringify([acme, beta]));
  localStorage.setItem(ACTIVE_SERVER_ID_KEY, 'acme.example');
  storeTenantDomain('acme.example');
  storeRuntimeConfig(acme.runtimeConfig);
  localStorage.setItem('qiro-desk.session', session('a-token'));
}

function snapshot() {
  return { storage: { ...localStorage }, queries: queryClient.getQueryCache().getAll().length };
}

describe('switching in a browser', () => {
  it("parks A's session, restores B's and stores B's tenant domain with its configuration", async () => {
    browserOnAcme();
    localStorage.setItem('qiro-desk.session:beta.example', session('b-token'));
    const result = await switchOrganization(beta, options);
    expect(result).toMatchObject({ organizationId: 'beta.example', requiresLogin: false, session: { access_token: 'b-token' } });
    expect(localStorage.getItem('qiro-desk.session:acme.example')).toBe(session('a-token'));
    expect(localStorage.getItem('qiro-desk.session')).toBe(session('b-token'));
    expect(activeServerId()).toBe('beta.example');
    expect(readStoredTenantDomain()).toBe('beta.example');
    expect(readStoredRuntimeConfig()).toEqual(beta.runtimeConfig);
    expect(coreInstance.defaults.baseURL).toBe('https://api.beta.example');
    expect(document.title).toBe('QiroDesk | Beta');
    expect(queryClient.getQueryCache().getAll()).toEqual([]);
    expect(navigate.mock.calls).toEqual([['/panel']]);
    expect(reload).toHaveBeenCalledOnce();
  });

  it('without a parked session for B removes the current one and goes to the sign-in page', async () => {
    browserOnAcme();
    const result = await switchOrganization(beta, options);
    expect(result).toEqual({ organizationId: 'beta.example', session: null, requiresLogin: true });
    expect(localStorage.getItem('qiro-desk.session')).toBeNull();
    expect(navigate.mock.calls).toEqual([['/auth/login/psw']]);
    expect(reload).not.toHaveBeenCalled();
  });

  it.each([
    ['a blank id', { ...beta, id: ' ' }, 'Invalid Organization switch target.'],
    ['no domain', { ...beta, domain: undefined }, 'Invalid Organization switch domain.'],
    ['no runtime configuration', { ...beta, runtimeConfig: undefined }, 'Organization runtime config is required.'],
  ])('refuses a target with %s', async (_name, target, message) => {
    browserOnAcme();
    const before = snapshot();
    await expect(switchOrganization(target, options)).rejects.toThrow(message);
    expect(snapshot()).toEqual(before);
  });

  it('a failing checkpoint stops the switch in phase "checkpoint" with nothing changed', async () => {
    browserOnAcme();
    localStorage.setItem('qiro-desk.session:beta.example', session('b-token'));
    const ran: string[] = [];
    unregister.push(registerSwitchCheckpoint(async () => void ran.push('first')));
    unregister.push(registerSwitchCheckpoint(async () => Promise.reject(new Error('draft not saved'))));
    unregister.push(registerSwitchCheckpoint(async () => void ran.push('third')));
    const before = snapshot();
    const failure = await switchOrganization(beta, options).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(OrganizationSwitchError);
    expect(failure).toMatchObject({
      phase: 'checkpoint',
      message: 'Draft checkpoint failed; the current Organization remains active.',
      cause: new Error('draft not saved'),
    });
    expect(ran).toEqual(['first']);
    expect(snapshot()).toEqual(before);
    expect(navigate).not.toHaveBeenCalled();
  });

  it('an invalid destination configuration fails in phase "session" and leaves A active with its configuration', async () => {
    browserOnAcme();
    localStorage.setItem('qiro-desk.session:beta.example', session('b-token'));
    const before = snapshot();
    const broken = { ...beta, runtimeConfig: { ...beta.runtimeConfig, chatWsUrl: 'https://not-a-socket.example' } };
    await expect(switchOrganization(broken, options)).rejects.toMatchObject({
      phase: 'session',
      message: 'The destination Organization session could not be loaded.',
      cause: new Error('Invalid Organization runtime config.'),
    });
    expect(snapshot()).toEqual(before);
    expect(activeServerId()).toBe('acme.example');
    expect(readStoredRuntimeConfig()).toEqual(acme.runtimeConfig);
    expect(readStoredTenantDomain()).toBe('acme.example');
    expect(navigate).not.toHaveBeenCalled();
  });

  it('runs two switches one after the other, and a failed first does not block the second', async () => {
    browserOnAcme();
    const order: string[] = [];
    let releaseCheckpoint: () => void = () => undefined;
    let calls = 0;
    unregister.push(
      registerSwitchCheckpoint(() => {
        calls += 1;
        order.push(`checkpoint ${calls}`);
        if (calls === 1) return new Promise<void>((_resolve, reject) => (releaseCheckpoint = () => reject(new Error('busy'))));
        return Promise.resolve();
      }),
    );
    const first = switchOrganization(beta, options).catch((error: unknown) => {
      order.push('first failed');
      throw error;
    });
    const second = switchOrganization(acme, options).then((result) => {
      order.push('second done');
      return result;
    });
    await Promise.resolve();
    await Promise.resolve();
    expect(order).toEqual(['checkpoint 1']);
    releaseCheckpoint();
    await expect(first).rejects.toMatchObject({ phase: 'checkpoint' });
    await expect(second).resolves.toMatchObject({ organizationId: 'acme.example' });
    expect(order).toEqual(['checkpoint 1', 'first failed', 'checkpoint 2', 'second done']);
  });
});

describe('switching in the desktop host', () => {
  async function desktopOnAcme(profiles = [sampleProfile('acme'), sampleProfile('beta')]) {
    const host = desktopHost(profiles, 'acme.example');
    window.__QIRO_HOST__ = host;
    await loadServerProfiles();
    setSessionOrganizationResolver(activeServerId);
    storeTenantDomain('acme.example');
    storeRuntimeConfig(acme.runtimeConfig);
    return host;
  }

  it("activates B in the host, then takes its runtime configuration and its own session", async () => {
    const host = await desktopOnAcme();
    localStorage.setItem('qiro-desk.session:beta.example', session('b-token'));
    const result = await switchOrganization(beta, options);
    expect(result).toMatchObject({ organizationId: 'beta.example', requiresLogin: false });
    expect(host.state.active).toBe('beta.example');
    expect(activeServerId()).toBe('beta.example');
    expect(readStoredTenantDomain()).toBe('beta.example');
    expect(coreInstance.defaults.baseURL).toBe('https://api.beta.example');
    expect(navigate.mock.calls).toEqual([['/panel']]);
    expect(reload).toHaveBeenCalledOnce();
  });

  it('a host that refuses the activation fails in phase "activation" and leaves A active', async () => {
    const host = await desktopOnAcme([sampleProfile('acme')]);
    const before = snapshot();
    await expect(switchOrganization(beta, options)).rejects.toMatchObject({
      phase: 'activation',
      message: 'The destination Organization could not be activated.',
      cause: 'organization is not among the notification profiles',
    });
    expect(host.state.active).toBe('acme.example');
    expect(activeServerId()).toBe('acme.example');
    expect(snapshot()).toEqual(before);
  });

  it('an invalid runtime configuration fails in phase "runtime" with the target active', async () => {
    const host = await desktopOnAcme();
    const broken = { ...beta, runtimeConfig: { ...beta.runtimeConfig, appEnvTitle: ' ' } };
    await expect(switchOrganization(broken, options)).rejects.toMatchObject({
      phase: 'runtime',
      message: 'The destination Organization runtime could not be loaded.',
    });
    expect(host.state.active).toBe('beta.example');
    expect(navigate).not.toHaveBeenCalled();
  });

  it('a query cache that cannot be dropped fails in phase "queries"', async () => {
    await desktopOnAcme();
    vi.spyOn(queryClient, 'clear').mockImplementation(() => {
      throw new Error('cache busy');
    });
    await expect(switchOrganization(beta, options)).rejects.toMatchObject({
      phase: 'queries',
      message: 'Organization query state could not be reset.',
    });
  });
});
