import { QueryClient } from '@tanstack/react-query';
import { AxiosError, AxiosHeaders } from 'axios';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeHostBridge, type FakeHostBridge } from '../../desktop/host-bridge-fake';
import { coreInstance } from '../api/instances';
import { isDesktopHost } from '../runtime/environment';
import type { RuntimeConfig } from '../contracts/runtime-config';
import { NETWORK_ERROR_MESSAGE, TIMEOUT_ERROR_MESSAGE } from '../contracts/messages';
import type { DiscoveryResult } from '../runtime/discovery';
import { activeServerId, forgetDesktopOrganizations, loadServerProfiles, setActiveServerId } from '../organizations/organization-store';
import { readStoredRuntimeConfig } from '../runtime/runtime-config';
import { readStoredTenantDomain } from '../runtime/tenant-domain';
import { configureTestOrganization, TEST_TENANT, testRuntimeConfig } from '../routes/test-support';
import { configureApiClientFor } from '../session/api-client-config';
import { readStoredSession, saveSessionTokens, setSessionOrganizationResolver } from '../session/session-store';
import { endSupersededSessions, SUPERSEDED_SESSIONS_KEY } from '../session/superseded-sessions';
import { orgScreenMessages } from './messages';
import { organizationGradient, organizationHues, organizationInitials, titleHash } from './organization-avatar-style';
import { finishServerLogin, prepareServerLogin, rollbackServerLogin } from './server-login';
import { lookUpServer } from './ServerWizard';

const other: RuntimeConfig = { ...testRuntimeConfig, apiBaseUrl: 'https://api.other.example', appEnvTitle: 'Other' };
const session = (token: string) => ({ access_token: token, refresh_token: `${token}-r`, expires_in: 600, user: { id: 'u-1' } });

beforeEach(() => {
  localStorage.clear();
  forgetDesktopOrganizations();
});
afterEach(() => {
  delete window.__QIRO_HOST__;
  setSessionOrganizationResolver(null);
});

function desktopHost(): FakeHostBridge {
  const bridge = createFakeHostBridge({
    list_notification_profiles: () => [
      {
        organizationId: TEST_TENANT,
        title: 'Acme',
        apiOrigin: 'https://api.acme.example',
        chatApiOrigin: 'https://chat.acme.example',
        notificationSocketOrigin: 'wss://api.acme.example',
        logoUrl: null,
        backgroundEnabled: true,
        connectionLabel: TEST_TENANT,
      },
    ],
    read_active_notification_organization: () => TEST_TENANT,
    set_active_notification_organization: () => null,
  });
  window.__QIRO_HOST__ = bridge;
  // As the main page installs it at load in the host: the active organisation names the session.
  setSessionOrganizationResolver(activeServerId);
  return bridge;
}

describe('preparing and rolling back a sign-in to a further organisation', () => {
  it('in a browser parks the active session and brings it back, with the previous organisation', async () => {
    configureTestOrganization();
    await setActiveServerId(TEST_TENANT);
    saveSessionTokens(session('acme'));
    const client = new QueryClient();
    client.setQueryData(['something'], 1);

    const snapshot = prepareServerLogin('other.example', other);
    expect(snapshot).toMatchObject({ activeId: TEST_TENANT, tenantDomain: TEST_TENANT, hadActiveSession: true });
    expect(readStoredSession()).toBeNull();
    expect(readStoredTenantDomain()).toBe('other.example');
    expect(activeServerId()).toBe('other.example');

    await rollbackServerLogin(snapshot, client);
    expect(readStoredSession()?.access_token).toBe('acme');
    expect(readStoredTenantDomain()).toBe(TEST_TENANT);
    expect(readStoredRuntimeConfig()).toEqual(testRuntimeConfig);
    expect(activeServerId()).toBe(TEST_TENANT);
    expect(client.getQueryData(['something'])).toBeUndefined();
  });

  it('without a previous organisation clears what the preparation stored', async () => {
    const snapshot = prepareServerLogin('other.example', other);
    await rollbackServerLogin(snapshot, new QueryClient());
    expect(readStoredTenantDomain()).toBeNull();
    expect(readStoredRuntimeConfig()).toBeNull();
    expect(activeServerId()).toBeNull();
    expect(readStoredSession()).toBeNull();
  });

  it('refuses a configuration it cannot store', () => {
    expect(() => prepareServerLogin('other.example', { ...other, apiBaseUrl: 'ftp://nowhere' })).toThrow('Failed to persist server configuration');
  });

  // Adding an organisation that is already known clears its stored session for the new
  // sign-in; a failed sign-in must give that session back.
  it('in the desktop host keeps the session of an organisation that was added again and failed to sign in', async () => {
    desktopHost();
    await loadServerProfiles();
    configureTestOrganization();
    saveSessionTokens(session('kept'), TEST_TENANT);

    const snapshot = prepareServerLogin(TEST_TENANT, testRuntimeConfig);
    expect(readStoredSession(TEST_TENANT)).toBeNull();
    await rollbackServerLogin(snapshot, new QueryClient());
    expect(readStoredSession(TEST_TENANT)?.access_token).toBe('kept');
    expect(activeServerId()).toBe(TEST_TENANT);
  });

  it('in the desktop host keeps the active session when another organisation was added and failed', async () => {
    desktopHost();
    await loadServerProfiles();
    configureTestOrganization();
    saveSessionTokens(session('active'), TEST_TENANT);
    const snapshot = prepareServerLogin('other.example', other);
    expect(readStoredSession(TEST_TENANT)?.access_token).toBe('active');
    await rollbackServerLogin(snapshot, new QueryClient());
    expect(readStoredSession()?.access_token).toBe('active');
    expect(readStoredTenantDomain()).toBe(TEST_TENANT);
  });
});

describe('finishing a sign-in to an organisation that held a session', () => {
  let logouts: (string | undefined)[];
  let logoutStatus: number;
  beforeEach(() => {
    logouts = [];
    logoutStatus = 204;
    coreInstance.defaults.adapter = async (config) => {
      if (config.url === '/v1/auth/logout') logouts.push(`${config.baseURL} ${AxiosHeaders.from(config.headers).get('Authorization')?.toString()}`);
      const response = { status: logoutStatus, statusText: '', headers: {}, config, data: undefined };
      if (logoutStatus < 300) return response;
      throw new AxiosError('failed', 'ERR_BAD_RESPONSE', config, {}, response);
    };
  });
  afterEach(() => {
    delete coreInstance.defaults.adapter;
  });

  it.each([
    [
      'in a browser',
      async () => {
        configureTestOrganization();
        await setActiveServerId(TEST_TENANT);
      },
    ],
    [
      'in the desktop host',
      async () => {
        desktopHost();
        await loadServerProfiles();
        configureTestOrganization();
      },
    ],
  ])('%s revokes the earlier session and keeps none of it', async (_name, start) => {
    await start();
    saveSessionTokens(session('earlier'), isDesktopHost() ? TEST_TENANT : null);
    const snapshot = prepareServerLogin(TEST_TENANT, testRuntimeConfig);
    saveSessionTokens(session('new'), isDesktopHost() ? TEST_TENANT : null);

    await finishServerLogin(snapshot, testRuntimeConfig.apiBaseUrl);
    expect(logouts).toEqual([`${testRuntimeConfig.apiBaseUrl} Bearer earlier`]);
    expect(readStoredSession()?.access_token).toBe('new');
    expect(Object.keys(localStorage).map((key) => localStorage.getItem(key)).filter((value) => value?.includes('earlier'))).toEqual([]);
  });

  it('keeps an earlier session whose end failed, and the next sign-out ends it at its own service', async () => {
    configureTestOrganization();
    await setActiveServerId(TEST_TENANT);
    saveSessionTokens(session('earlier'));
    const snapshot = prepareServerLogin(TEST_TENANT, testRuntimeConfig);
    saveSessionTokens(session('new'));
    logoutStatus = 503;
    await finishServerLogin(snapshot, testRuntimeConfig.apiBaseUrl);
    expect(localStorage.getItem(SUPERSEDED_SESSIONS_KEY)).toContain('earlier');

    // Another organisation is active by the next sign-out: the kept session goes to its own.
    configureApiClientFor(other);
    logoutStatus = 204;
    await endSupersededSessions();
    expect(logouts).toEqual([`${testRuntimeConfig.apiBaseUrl} Bearer earlier`, `${testRuntimeConfig.apiBaseUrl} Bearer earlier`]);
    expect(localStorage.getItem(SUPERSEDED_SESSIONS_KEY)).not.toContain('earlier');
  });
});

describe('looking up a server', () => {
  it('normalises a full address in mixed case with a path before discovery', async () => {
    const discover = vi.fn(async () => ({ config: testRuntimeConfig }));
    expect(await lookUpServer('  HTTPS://Acme.Example/panel/chat?x=1 ', discover)).toEqual({ domain: 'acme.example', config: testRuntimeConfig });
    expect(discover).toHaveBeenCalledWith('acme.example');
  });

  it.each<[string, (domain: unknown) => Promise<DiscoveryResult>, string]>([
    ['not a host', async () => ({ config: testRuntimeConfig }), orgScreenMessages.invalidHost],
    ['localhost', async () => ({ config: testRuntimeConfig }), orgScreenMessages.invalidHost],
    ['acme.example', async () => ({ failure: 'not-found' }), orgScreenMessages.noConfiguration],
    ['acme.example', async () => ({ failure: 'unreachable' }), NETWORK_ERROR_MESSAGE],
    ['acme.example', async () => ({ failure: 'timeout' }), TIMEOUT_ERROR_MESSAGE],
    ['acme.example', () => Promise.reject(new Error('down')), orgScreenMessages.lookupFailed],
  ])('%s gives its own message', async (input, discover, message) => {
    expect(await lookUpServer(input, discover)).toEqual({ error: message });
  });
});

describe('organisation avatar', () => {
  it.each([
    ['Acme', 'AC'],
    ['acme corp international', 'AC'],
    ['سازمان نمونه', 'سن'],
    ['  Q  ', 'Q'],
  ])('%s has the initials %s', (title, initials) => {
    expect(organizationInitials(title)).toBe(initials);
  });

  it('hashes the title as a signed 32-bit integer and derives both hues from it', () => {
    expect(titleHash('')).toBe(0);
    expect(titleHash('a')).toBe(97);
    expect(titleHash('ab')).toBe(97 * 31 + 98);
    // Long enough to wrap past 2^31.
    const long = 'QiroDesk organisation';
    let expected = 0;
    for (const unit of long) expected = (expected * 31 + unit.charCodeAt(0)) | 0;
    expect(titleHash(long)).toBe(expected);
    const unsigned = expected >>> 0;
    const hue = unsigned % 360;
    expect(organizationHues(long)).toEqual([hue, (hue + 40 + ((unsigned >>> 16) % 40)) % 360]);
    expect(organizationGradient(long)).toBe(`linear-gradient(135deg, hsl(${hue} 70% 50%), hsl(${organizationHues(long)[1]} 70% 40%))`);
  });
});
