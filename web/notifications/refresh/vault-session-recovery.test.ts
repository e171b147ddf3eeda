import { beforeEach, describe, expect, it } from 'vitest';
import type { StoredSession } from '../../app/session/session-store';
import { createFakeHostBridge } from '../../desktop/host-bridge-fake';
import { organizationSessionKey, readOrganizationSession } from './organization-session-slots';
import { hostVaultSessionAccess, sessionFromEnvelope, type VaultSessionAccess } from './vault-session-access';
import { recoverVaultSessions, recoverVaultSessionsAtServiceStart, VAULT_RECOVERY_MARKER_KEY } from './vault-session-recovery';

const envelope = { version: 1, accessToken: 'a1', refreshToken: 'r1', expiresAt: 1_900_000_000, person: { id: 'u1', displayName: 'Sara' } };
const fromVault: StoredSession = { access_token: 'a1', refresh_token: 'r1', expires_at: 1_900_000_000, user: { id: 'u1', full_name: 'Sara' } };
const inBrowser: StoredSession = { access_token: 'b1', refresh_token: 'rb', expires_at: 5, user: { id: 'u1' } };

type VaultEntry = StoredSession | 'read fails' | 'delete fails';

function vault(entries: Record<string, VaultEntry>) {
  const deleted: string[] = [];
  const access: VaultSessionAccess = {
    async readSession(id) {
      const entry = entries[id];
      if (entry === 'read fails') throw 'credential broker task failed';
      if (entry === 'delete fails') return fromVault;
      return entry ?? null;
    },
    async deleteSession(id) {
      if (entries[id] === 'delete fails') throw 'credential broker task failed';
      deleted.push(id);
      delete entries[id];
    },
  };
  return { access, deleted };
}

beforeEach(() => localStorage.clear());

describe('vault recovery', () => {
  it('does nothing once the marker is set', async () => {
    localStorage.setItem(VAULT_RECOVERY_MARKER_KEY, '1');
    const bridge = createFakeHostBridge();
    expect(await recoverVaultSessions(hostVaultSessionAccess(bridge), ['a.example'], null)).toEqual({ status: 'skipped', recovered: 0, stranded: 0 });
    expect(bridge.calls).toEqual([]);
  });

  it.each<[string, Record<string, VaultEntry>, string[], { status: string; recovered: number; stranded: number }, boolean]>([
    ['one with a vault session, one with none', { 'a.example': fromVault }, ['a.example'], { status: 'complete', recovered: 1, stranded: 0 }, true],
    ['a failed read: kept for the next start', { 'a.example': fromVault, 'b.example': 'read fails' }, ['a.example'], { status: 'incomplete', recovered: 1, stranded: 1 }, false],
    ['a failed delete', { 'a.example': 'delete fails' }, [], { status: 'incomplete', recovered: 1, stranded: 1 }, false],
  ])('%s', async (_name, entries, deletedIds, result, marked) => {
    const { access, deleted } = vault(entries);
    expect(await recoverVaultSessions(access, ['a.example', 'b.example'], null)).toEqual(result);
    expect(deleted).toEqual(deletedIds);
    expect(readOrganizationSession('a.example', null)).toEqual(fromVault);
    expect(localStorage.getItem(VAULT_RECOVERY_MARKER_KEY) === '1').toBe(marked);
  });

  it('keeps the browser copy, also the bare one of the active organisation, and deletes the vault copy', async () => {
    localStorage.setItem(organizationSessionKey('a.example'), JSON.stringify(inBrowser));
    localStorage.setItem('qiro-desk.session', JSON.stringify(inBrowser));
    const { access, deleted } = vault({ 'a.example': fromVault, 'b.example': fromVault });
    expect(await recoverVaultSessions(access, ['a.example', 'b.example'], 'b.example')).toEqual({ status: 'complete', recovered: 2, stranded: 0 });
    expect(deleted).toEqual(['a.example', 'b.example']);
    expect(readOrganizationSession('a.example', null)).toEqual(inBrowser);
    expect(localStorage.getItem(organizationSessionKey('b.example'))).toBeNull();
  });

  it('after a failed delete, the next start finds the browser copy and deletes the vault copy again', async () => {
    const entries: Record<string, VaultEntry> = { 'a.example': 'delete fails' };
    const { access, deleted } = vault(entries);
    await recoverVaultSessions(access, ['a.example'], null);
    entries['a.example'] = fromVault;
    expect(await recoverVaultSessions(access, ['a.example'], null)).toEqual({ status: 'complete', recovered: 1, stranded: 0 });
    expect(deleted).toEqual(['a.example']);
  });

  it('counts a slot write that does not stick as stranded', async () => {
    const { access, deleted } = vault({ 'a.example': fromVault });
    const full = { getItem: () => null, setItem: () => { throw new Error('quota'); }, removeItem: () => undefined };
    expect(await recoverVaultSessions(access, ['a.example'], null, full)).toEqual({ status: 'incomplete', recovered: 0, stranded: 1 });
    expect(deleted).toEqual([]);
  });

  it('at the service start reads the listed organisations through the shell and swallows failures', async () => {
    const bridge = createFakeHostBridge({
      list_notification_profiles: () => [{ organizationId: 'a.example' }, { organizationId: 7 }],
      read_active_notification_organization: () => 'a.example',
      read_notification_session: () => envelope,
      delete_notification_session_for_logout: () => null,
    });
    await recoverVaultSessionsAtServiceStart(bridge);
    expect(bridge.calls.map((call) => call.command)).toEqual([
      'list_notification_profiles',
      'read_active_notification_organization',
      'read_notification_session',
      'delete_notification_session_for_logout',
    ]);
    expect(readOrganizationSession('a.example', null)).toEqual(fromVault);
    bridge.failNext('notification profile access denied for this window');
    await expect(recoverVaultSessionsAtServiceStart(bridge)).resolves.toBeUndefined();
  });
});

describe('vault session envelope', () => {
  it.each([
    ['expiresAt 0', { ...envelope, expiresAt: 0 }],
    ['an empty access token', { ...envelope, accessToken: '' }],
    ['an extra key', { ...envelope, extra: 1 }],
    ['an extra person key', { ...envelope, person: { id: 'u1', email: 'x' } }],
    ['version 2', { ...envelope, version: 2 }],
    ['an empty person id', { ...envelope, person: { id: '' } }],
  ])('treats %s as no session', (_name, value) => {
    expect(sessionFromEnvelope(value)).toBeNull();
  });

  it('takes the display name only when it is filled', () => {
    expect(sessionFromEnvelope(envelope)).toEqual(fromVault);
    expect(sessionFromEnvelope({ ...envelope, person: { id: 'u1', displayName: '' } })?.user).toEqual({ id: 'u1' });
  });
});
