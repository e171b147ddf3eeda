import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ServerProfile } from '../../app/organizations/server-profile';
import { createFakeHostBridge, type FakeHostBridge } from '../../desktop/host-bridge-fake';
import type { NotificationProfile } from './notification-profile';
import { fromNotificationProfile, toNotificationProfile } from './profile-mapping';
import { NotificationCredentialVaultClient } from './vault-client';

const acme: NotificationProfile = {
  organizationId: 'acme.example',
  title: 'Acme',
  apiOrigin: 'https://api.acme.example',
  chatApiOrigin: 'https://chat.acme.example',
  notificationSocketOrigin: 'wss://notify.acme.example',
  logoUrl: null,
  backgroundEnabled: true,
  connectionLabel: 'acme.example',
};

function host(profiles: unknown, active: unknown = null): FakeHostBridge {
  return createFakeHostBridge({
    list_notification_profiles: () => profiles,
    read_active_notification_organization: () => active,
    set_active_notification_organization: () => null,
    upsert_notification_profile: () => null,
  });
}

beforeEach(() => {
  localStorage.clear();
});
afterEach(() => {
  delete window.__QIRO_HOST__;
  vi.restoreAllMocks();
});

describe('NotificationCredentialVaultClient', () => {
  it('gives the checked profiles with exactly their keys', async () => {
    const client = new NotificationCredentialVaultClient(host([{ ...acme, extra: 'dropped', logoUrl: undefined }]));
    expect(await client.listProfiles()).toEqual([acme]);
  });

  it.each([
    ['a reply that is not a list', { profiles: [] }],
    ['an http API origin off loopback', [{ ...acme, apiOrigin: 'http://api.acme.example' }]],
    ['an origin with a path', [{ ...acme, chatApiOrigin: 'https://chat.acme.example/v1' }]],
    ['an upper-case identifier', [{ ...acme, organizationId: 'Acme.example' }]],
    ['a blank title', [{ ...acme, title: '  ' }]],
    ['a title of 300 Persian letters (600 bytes)', [{ ...acme, title: 'س'.repeat(300) }]],
    ['a logo with a password', [{ ...acme, logoUrl: 'https://u:p@acme.example/l.png' }]],
  ])('refuses %s with "invalid profile response"', async (_name, reply) => {
    await expect(new NotificationCredentialVaultClient(host(reply)).listProfiles()).rejects.toThrow('invalid profile response');
  });

  it('checks input and replies of the writes, and passes the host refusal text on', async () => {
    const bridge = host([]);
    const client = new NotificationCredentialVaultClient(bridge);
    await expect(client.upsertProfile({ ...acme, title: '' })).rejects.toThrow('invalid profile input');
    expect(bridge.calls).toEqual([]);
    await expect(client.setActiveOrganization('not valid!')).rejects.toThrow('invalid organization id');
    bridge.commands.set('upsert_notification_profile', () => true);
    await expect(client.upsertProfile(acme)).rejects.toThrow('invalid profile write response');
    bridge.failNext('at most 20 Organizations may be enabled');
    await expect(client.upsertProfile(acme)).rejects.toBe('at most 20 Organizations may be enabled');
    bridge.commands.set('read_active_notification_organization', () => 42);
    await expect(client.getActiveOrganization()).rejects.toThrow('invalid active organization response');
  });
});

describe('profile mapping', () => {
  const record: ServerProfile = {
    id: 'acme.example',
    domain: 'acme.example',
    appEnvTitle: 'Acme',
    runtimeConfig: {
      apiBaseUrl: 'https://api.acme.example/base/',
      chatApiUrl: 'https://chat.acme.example:8443/v1',
      chatWsUrl: 'wss://sockets.elsewhere.example/ws',
      notificationApiUrl: ' https://api.acme.example/n ',
      appEnvTitle: 'Acme',
      desktopDownloadUrl: 'https://dl.acme.example/x',
      appEnvLogoUrl: ' https://acme.example/logo.png ',
    },
    lastUserId: 'u1',
  };

  it('keeps only origins on the way to the host and derives the rest on the way back', () => {
    const profile = toNotificationProfile(record);
    expect(profile).toEqual({
      organizationId: 'acme.example',
      title: 'Acme',
      apiOrigin: 'https://api.acme.example',
      chatApiOrigin: 'https://chat.acme.example:8443',
      notificationSocketOrigin: 'wss://api.acme.example',
      logoUrl: 'https://acme.example/logo.png',
      backgroundEnabled: true,
      connectionLabel: 'acme.example',
    });
    expect(fromNotificationProfile(profile)).toEqual({
      id: 'acme.example',
      domain: 'acme.example',
      appEnvTitle: 'Acme',
      backgroundEnabled: true,
      runtimeConfig: {
        apiBaseUrl: 'https://api.acme.example',
        chatApiUrl: 'https://chat.acme.example:8443',
        chatWsUrl: 'wss://chat.acme.example:8443',
        appEnvTitle: 'Acme',
        desktopDownloadUrl: 'https://api.acme.example/download',
        appEnvLogoUrl: 'https://acme.example/logo.png',
      },
    });
  });

  it('keeps a notification origin of its own, and plain schemes become ws and http', () => {
    const local = { ...acme, apiOrigin: 'http://127.0.0.1:5180', notificationSocketOrigin: 'ws://127.0.0.1:5190' };
    expect(fromNotificationProfile(local).runtimeConfig.notificationApiUrl).toBe('http://127.0.0.1:5190');
    expect(toNotificationProfile({ ...record, runtimeConfig: { ...record.runtimeConfig, notificationApiUrl: '', apiBaseUrl: 'http://127.0.0.1:5180' } }).notificationSocketOrigin).toBe('ws://127.0.0.1:5180');
  });
});
