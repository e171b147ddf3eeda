import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RUNTIME_CONFIG_KEY, storeRuntimeConfig } from '../runtime/runtime-config';
import { storeTenantDomain, TENANT_DOMAIN_KEY } from '../runtime/tenant-domain';
import { deleteServerAndLeave, deleteServerErrorMessage } from './delete';
import { ACTIVE_SERVER_DELETE_MESSAGE, ActiveServerDeleteError } from './errors';
import { organizationMessages } from './messages';
import {
  ACTIVE_SERVER_ID_KEY,
  activeServerId,
  canDeleteServerProfile,
  deleteServerProfile,
  forgetDesktopOrganizations,
  listServerProfiles,
  loadServerProfiles,
  parkCurrentSession,
  restoreSession,
  saveActiveServerProfile,
  SERVER_PROFILES_KEY,
  setActiveServerId,
  upsertServerProfile,
} from './organization-store';
import { desktopHost, sampleProfile, sampleServer } from './test-organizations';

const acme = sampleServer('acme');
const beta = sampleServer('beta');

beforeEach(() => {
  localStorage.clear();
  forgetDesktopOrganizations();
});
afterEach(() => {
  delete window.__QIRO_HOST__;
  vi.restoreAllMocks();
});

const storedList = () => JSON.parse(localStorage.getItem(SERVER_PROFILES_KEY) ?? 'null');
const session = (token: string) => JSON.stringify({ access_token: token, refresh_token: 'r', expires_at: 0, user: { id: 'u' } });

function browserWith(profiles: unknown[], active: string | null) {
  localStorage.setItem(SERVER_PROFILES_KEY, JSON.stringify(profiles));
  if (active) localStorage.setItem(ACTIVE_SERVER_ID_KEY, active);
}

describe('the browser list', () => {
  it.each([
    ['a value that is not JSON', '[{', []],
    ['a value that is not a list', '{"id":"acme.example"}', []],
    ['entries without a text id or domain', JSON.stringify([acme, { id: 7, domain: 'x' }, { id: 'y' }, 'text', null]), [acme]],
  ])('reads %s', (_name, stored, expected) => {
    localStorage.setItem(SERVER_PROFILES_KEY, stored);
    expect(listServerProfiles()).toEqual(expected);
  });

  it('overlays a profile of the same id and appends a new one', async () => {
    browserWith([{ ...acme, lastUserId: 'u1' }], null);
    await upsertServerProfile({ ...acme, appEnvTitle: 'Acme 2' });
    await upsertServerProfile(beta);
    expect(storedList()).toEqual([{ ...acme, appEnvTitle: 'Acme 2', lastUserId: 'u1' }, beta]);
  });

  it('records the stored tenant as the active organisation with the last user', async () => {
    await saveActiveServerProfile({ lastUserId: 'u1' });
    expect(storedList()).toBeNull();
    storeTenantDomain('Acme.Example');
    storeRuntimeConfig(acme.runtimeConfig);
    await saveActiveServerProfile({ lastUserId: 'u1', lastUserName: 'Person' });
    expect(storedList()).toEqual([
      { id: 'acme.example', domain: 'acme.example', appEnvTitle: 'Acme', runtimeConfig: acme.runtimeConfig, lastUserId: 'u1', lastUserName: 'Person' },
    ]);
    expect(activeServerId()).toBe('acme.example');
  });

  it('parks the current session under the active organisation and restores a parked one', () => {
    browserWith([acme, beta], 'acme.example');
    localStorage.setItem('qiro-desk.session', session('a-token'));
    parkCurrentSession();
    expect(localStorage.getItem('qiro-desk.session:acme.example')).toBe(session('a-token'));

    expect(restoreSession('beta.example')).toBeNull();
    expect(localStorage.getItem('qiro-desk.session')).toBeNull();
    expect(restoreSession('acme.example')?.access_token).toBe('a-token');
    expect(localStorage.getItem('qiro-desk.session')).toBe(session('a-token'));
  });
});

describe('deletion rules', () => {
  it.each([
    ['a second organisation that is not active', [acme, beta], 'acme.example', 'beta.example', true],
    ['the active one while another remains', [acme, beta], 'acme.example', 'acme.example', false],
    ['the active one when it is the only one', [acme], 'acme.example', 'acme.example', true],
    ['any one without an active organisation', [acme, beta], null, 'acme.example', true],
  ])('%s: deletable %s', (_name, profiles, active, id, deletable) => {
    browserWith(profiles, active);
    expect(canDeleteServerProfile(id)).toBe(deletable);
  });

  it('refuses the active organisation while others remain, changing nothing', async () => {
    browserWith([acme, beta], 'acme.example');
    await expect(deleteServerProfile('acme.example')).rejects.toThrow(ACTIVE_SERVER_DELETE_MESSAGE);
    const leave = deleteServerAndLeave(acme);
    await expect(leave).rejects.toBeInstanceOf(ActiveServerDeleteError);
    expect(deleteServerErrorMessage(await leave.catch((error: unknown) => error))).toBe(organizationMessages.deleteActiveFirst);
    expect(deleteServerErrorMessage(new Error('host down'))).toBe(organizationMessages.deleteFailed);
    expect(storedList()).toEqual([acme, beta]);
  });

  it('deletes another organisation with its parked session and reloads', async () => {
    browserWith([acme, beta], 'acme.example');
    localStorage.setItem('qiro-desk.session:beta.example', session('b'));
    const assign = vi.fn();
    const reload = vi.fn();
    const showSuccess = vi.fn();
    await deleteServerAndLeave(beta, { assign, reload, showSuccess });
    expect(storedList()).toEqual([acme]);
    expect(localStorage.getItem('qiro-desk.session:beta.example')).toBeNull();
    expect(showSuccess).toHaveBeenCalledWith('سرور Beta حذف شد');
    expect(reload).toHaveBeenCalledOnce();
    expect(assign).not.toHaveBeenCalled();
  });

  it('deleting the only organisation clears everything and goes to the server setup', async () => {
    browserWith([acme], 'acme.example');
    storeTenantDomain('acme.example');
    storeRuntimeConfig(acme.runtimeConfig);
    localStorage.setItem('qiro-desk.session', session('a'));
    const queryClient = new QueryClient();
    queryClient.setQueryData(['/v1/me'], { id: 'u' });
    const assign = vi.fn();
    const reload = vi.fn();
    await deleteServerAndLeave(acme, { queryClient, assign, reload, showSuccess: () => undefined });
    expect(assign).toHaveBeenCalledWith('/auth/server-setup');
    expect(reload).not.toHaveBeenCalled();
    expect(queryClient.getQueryCache().getAll()).toEqual([]);
    for (const key of [SERVER_PROFILES_KEY, ACTIVE_SERVER_ID_KEY, RUNTIME_CONFIG_KEY, TENANT_DOMAIN_KEY, 'qiro-desk.session']) {
      expect(localStorage.getItem(key) ?? '[]').toBe('[]');
    }
  });
});

describe('in the desktop host', () => {
  it('serves reads from memory and writes to the host after it', async () => {
    const host = desktopHost([sampleProfile('acme')], 'acme.example');
    window.__QIRO_HOST__ = host;
    expect(listServerProfiles()).toEqual([]);
    await loadServerProfiles();
    expect(listServerProfiles()).toEqual([acme]);
    expect(activeServerId()).toBe('acme.example');

    const written = upsertServerProfile({ ...beta, lastUserId: 'u2' });
    expect(listServerProfiles().map((profile) => profile.id)).toEqual(['acme.example', 'beta.example']);
    await written;
    expect(host.state.profiles.map((profile) => profile.organizationId)).toEqual(['acme.example', 'beta.example']);
    expect(host.emitted.map((message) => message.payload)).toEqual([{ version: 1, type: 'profiles-changed' }]);
    // The host keeps no last user, so it lasts only as long as the page.
    expect(listServerProfiles()[1]?.lastUserId).toBe('u2');
  });

  it('a refused upsert keeps the memory copy, logs and rejects', async () => {
    const host = desktopHost([]);
    window.__QIRO_HOST__ = host;
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    host.failNext('at most 20 Organizations may be enabled');
    await expect(upsertServerProfile(acme)).rejects.toBe('at most 20 Organizations may be enabled');
    expect(log).toHaveBeenCalledWith('Failed to persist desktop Organization profile', { name: 'Error', message: 'at most 20 Organizations may be enabled' });
    expect(listServerProfiles()).toEqual([acme]);
  });

  it('a failed deletion puts the memory copy back and rethrows; a done one tells the service window', async () => {
    const host = desktopHost([sampleProfile('acme'), sampleProfile('beta')], 'acme.example');
    window.__QIRO_HOST__ = host;
    await loadServerProfiles();
    localStorage.setItem('qiro-desk.session:beta.example', session('b'));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    host.failNext('credential store locked');
    await expect(deleteServerProfile('beta.example')).rejects.toBe('credential store locked');
    expect(listServerProfiles()).toEqual([acme, beta]);
    expect(localStorage.getItem('qiro-desk.session:beta.example')).not.toBeNull();

    await deleteServerProfile('beta.example');
    expect(listServerProfiles()).toEqual([acme]);
    expect(host.state.sessionsDeleted).toEqual(['beta.example']);
    expect(localStorage.getItem('qiro-desk.session:beta.example')).toBeNull();
    expect(host.emitted.at(-1)?.payload).toEqual({ version: 1, type: 'organization-logout', organizationId: 'beta.example' });
  });

  it('sets the active organisation in memory at once, reports a refusal and announces it once the host agreed', async () => {
    const host = desktopHost([sampleProfile('acme')]);
    window.__QIRO_HOST__ = host;
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const refused = setActiveServerId('unknown.example');
    expect(activeServerId()).toBe('unknown.example');
    await expect(refused).rejects.toBe('organization is not among the notification profiles');
    expect(log).toHaveBeenCalledWith('Failed to persist active desktop Organization', expect.anything());
    expect(host.emitted).toEqual([]);
    await setActiveServerId('acme.example');
    expect(host.state.active).toBe('acme.example');
    expect(host.emitted.map((message) => message.payload)).toEqual([
      { version: 1, type: 'active-organization-changed', organizationId: 'acme.example' },
    ]);
  });

  it('records the active organisation in the host before setting it active there', async () => {
    const host = desktopHost([]);
    window.__QIRO_HOST__ = host;
    storeTenantDomain('acme.example');
    storeRuntimeConfig(acme.runtimeConfig);
    await saveActiveServerProfile({ lastUserId: 'u1' }, { notifyNotificationService: false });
    expect(host.state.profiles.map((profile) => profile.organizationId)).toEqual(['acme.example']);
    expect(host.state.active).toBe('acme.example');
    expect(host.emitted.map((message) => (message.payload as { type: string }).type)).toEqual(['active-organization-changed']);
  });
});
