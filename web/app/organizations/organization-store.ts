// The list of organisations and the active one. In a browser both live in localStorage; in the
// desktop host they live in the host, and this page keeps a copy in memory that every read is
// served from: writes go to memory first and then to the host.
import { hostBridge } from '../../desktop/host-bridge';
import { fromNotificationProfile, toNotificationProfile } from '../../notifications/organizations/profile-mapping';
import { notifyNotificationService } from '../../notifications/organizations/service-messages';
import { NotificationCredentialVaultClient } from '../../notifications/organizations/vault-client';
import { isDesktopHost } from '../runtime/environment';
import { currentRuntimeConfig, type RuntimeConfig } from '../runtime/runtime-config';
import { readStorage, removeStorage, writeStorage } from '../runtime/safe-storage';
import { readStoredTenantDomain } from '../runtime/tenant-domain';
import { readStoredSession, SESSION_KEY, sessionFromText, type StoredSession } from '../session/session-store';
import { ActiveServerDeleteError } from './errors';
import { parseServerProfiles, type LastUser, type ServerProfile } from './server-profile';
import { loggableError } from '../api/loggable-error';

export const SERVER_PROFILES_KEY = 'qiro-desk:server-profiles';
export const ACTIVE_SERVER_ID_KEY = 'qiro-desk:active-server-id';

export const parkedSessionKey = (organizationId: string) => `${SESSION_KEY}:${organizationId}`;

let desktopProfileCache: ServerProfile[] = [];
let desktopActiveId: string | null = null;

export function organizationVault(): NotificationCredentialVaultClient {
  const bridge = hostBridge();
  if (!bridge) throw new Error('The desktop host is not available');
  return new NotificationCredentialVaultClient(bridge);
}

const copy = (profiles: readonly ServerProfile[]) => profiles.map((profile) => ({ ...profile }));

function readBrowserProfiles(): ServerProfile[] {
  return parseServerProfiles(readStorage(SERVER_PROFILES_KEY));
}

function writeBrowserProfiles(profiles: readonly ServerProfile[]): void {
  writeStorage(SERVER_PROFILES_KEY, JSON.stringify(profiles));
}

export function listServerProfiles(): ServerProfile[] {
  return isDesktopHost() ? copy(desktopProfileCache) : readBrowserProfiles();
}

export function activeServerId(): string | null {
  if (isDesktopHost()) return desktopActiveId;
  return readStorage(ACTIVE_SERVER_ID_KEY) || null;
}

export function activeServerProfile(): ServerProfile | null {
  const id = activeServerId();
  return id === null ? null : (listServerProfiles().find((profile) => profile.id === id) ?? null);
}

// A profile of the same id is the old one overlaid with the new members.
function merged(list: readonly ServerProfile[], profile: ServerProfile): { list: ServerProfile[]; stored: ServerProfile } {
  const index = list.findIndex((entry) => entry.id === profile.id);
  if (index < 0) return { list: [...list, profile], stored: profile };
  const stored = { ...list[index], ...profile };
  return { list: list.map((entry, at) => (at === index ? stored : entry)), stored };
}

export interface UpsertOptions {
  // False: the service window is not told (the caller tells it itself).
  notifyNotificationService?: boolean;
}

// Browser: written before this returns. Desktop: the memory copy changes at once; the promise
// settles when the host has stored the profile, and rejects when it could not.
export async function upsertServerProfile(profile: ServerProfile, options: UpsertOptions = {}): Promise<void> {
  if (!isDesktopHost()) {
    writeBrowserProfiles(merged(readBrowserProfiles(), profile).list);
    return;
  }
  const next = merged(desktopProfileCache, profile);
  desktopProfileCache = next.list;
  try {
    await organizationVault().upsertProfile(toNotificationProfile(next.stored));
  } catch (error) {
    console.error('Failed to persist desktop Organization profile', loggableError(error));
    throw error;
  }
  if (options.notifyNotificationService !== false) {
    await notifyNotificationService({ version: 1, type: 'profiles-changed' });
  }
}

// The active organisation may go only when it is the only one.
export function canDeleteServerProfile(id: string): boolean {
  if (id !== activeServerId()) return true;
  return listServerProfiles().length <= 1;
}

export async function deleteServerProfile(id: string): Promise<void> {
  if (!canDeleteServerProfile(id)) throw new ActiveServerDeleteError();
  if (!isDesktopHost()) {
    writeBrowserProfiles(readBrowserProfiles().filter((profile) => profile.id !== id));
  } else {
    const previous = desktopProfileCache;
    desktopProfileCache = previous.filter((profile) => profile.id !== id);
    try {
      // The host deletes its stored session of the organisation too.
      await organizationVault().deleteProfile(id);
    } catch (error) {
      desktopProfileCache = previous;
      console.error('Failed to delete desktop Organization profile', loggableError(error));
      throw error;
    }
    await notifyNotificationService({ version: 1, type: 'organization-logout', organizationId: id });
  }
  removeStorage(parkedSessionKey(id));
}

// A refusal is logged and rejects, so that a caller never goes on believing the host agrees.
async function writeDesktopActive(id: string | null, failureText: string): Promise<void> {
  desktopActiveId = id;
  try {
    await organizationVault().setActiveOrganization(id);
  } catch (error) {
    console.error(failureText, loggableError(error));
    throw error;
  }
  await notifyNotificationService({ version: 1, type: 'active-organization-changed', organizationId: id });
}

// Desktop: the memory copy changes at once; the returned promise settles once the host has
// answered and rejects when the host refused (the memory copy keeps the new value).
export function setActiveServerId(id: string): Promise<void> {
  if (!isDesktopHost()) {
    writeStorage(ACTIVE_SERVER_ID_KEY, id);
    return Promise.resolve();
  }
  return writeDesktopActive(id, 'Failed to persist active desktop Organization');
}

export function clearActiveServerId(): Promise<void> {
  if (!isDesktopHost()) {
    removeStorage(ACTIVE_SERVER_ID_KEY);
    return Promise.resolve();
  }
  return writeDesktopActive(null, 'Failed to clear active desktop Organization');
}

// Records the organisation that the stored tenant domain and the current runtime configuration
// describe, and makes it active. Without a stored tenant domain it does nothing.
export async function saveActiveServerProfile(extra: LastUser = {}, options: UpsertOptions = {}): Promise<void> {
  const domain = readStoredTenantDomain();
  if (domain === null) return;
  const id = activeServerId() ?? domain;
  const config = currentRuntimeConfig();
  const existing = listServerProfiles().find((profile) => profile.id === id);
  const profile: ServerProfile = {
    ...existing,
    id,
    domain,
    appEnvTitle: config.appEnvTitle,
    runtimeConfig: config,
    ...extra,
  };
  await upsertServerProfile(profile, options);
  await setActiveServerId(id);
}

// Browser only: the active organisation's session moves aside under its own key.
export function parkCurrentSession(): void {
  const id = activeServerId();
  const bare = readStorage(SESSION_KEY);
  if (id !== null && bare !== null) writeStorage(parkedSessionKey(id), bare);
}

// Browser: the organisation's parked session becomes the current one (none: the current one is
// removed). Desktop: each organisation's session keeps its own key.
export function restoreSession(id: string): StoredSession | null {
  if (isDesktopHost()) return readStoredSession(id);
  const parked = readStorage(parkedSessionKey(id));
  if (parked === null) {
    removeStorage(SESSION_KEY);
    return null;
  }
  writeStorage(SESSION_KEY, parked);
  return sessionFromText(parked);
}

// Desktop: the host's list and active organisation, both read at once, replace the memory copy
// (either failure fails the load and changes nothing).
export async function loadServerProfiles(): Promise<{ profiles: ServerProfile[]; activeId: string | null }> {
  if (!isDesktopHost()) return { profiles: readBrowserProfiles(), activeId: activeServerId() };
  const vault = organizationVault();
  const [profiles, activeId] = await Promise.all([vault.listProfiles(), vault.getActiveOrganization()]);
  desktopProfileCache = profiles.map(fromNotificationProfile);
  desktopActiveId = activeId;
  return { profiles: copy(desktopProfileCache), activeId };
}

// Desktop: the host keeps only the origins of an organisation's addresses, so each one's full
// runtime configuration is asked of discovery by its domain; until it answers (or when it
// cannot), the addresses rebuilt from the origins stand. Organisations are asked at once.
export async function refreshDesktopRuntimeConfigs(discover: (domain: string) => Promise<RuntimeConfig | null>): Promise<void> {
  const asked = copy(desktopProfileCache);
  const answers = await Promise.all(asked.map((profile) => discover(profile.domain).catch(() => null)));
  desktopProfileCache = desktopProfileCache.map((profile) => {
    const config = answers[asked.findIndex((entry) => entry.id === profile.id)];
    return config ? { ...profile, runtimeConfig: config } : profile;
  });
}

// For tests: a fresh page.
export function forgetDesktopOrganizations(): void {
  desktopProfileCache = [];
  desktopActiveId = null;
}
