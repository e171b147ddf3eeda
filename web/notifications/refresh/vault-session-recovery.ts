// Moves the sessions left in the shell's vault into the pages' shared storage, once per start of
// the service window until a run leaves nothing behind. A session already in the page storage
// wins; the vault copy is deleted once the page storage holds one.
import type { HostBridge } from '../../desktop/host-bridge';
import { pageStorage, readOrganizationSession, writeOrganizationSession, type SlotStorage } from './organization-session-slots';
import { hostVaultSessionAccess, type VaultSessionAccess } from './vault-session-access';

export const VAULT_RECOVERY_MARKER_KEY = 'qiro-desk:vault-recovery-complete';

export interface VaultRecoveryResult {
  status: 'skipped' | 'incomplete' | 'complete';
  recovered: number;
  stranded: number;
}

const SKIPPED: VaultRecoveryResult = { status: 'skipped', recovered: 0, stranded: 0 };

function isMarked(storage: SlotStorage): boolean {
  try {
    return storage.getItem(VAULT_RECOVERY_MARKER_KEY) === '1';
  } catch {
    return true;
  }
}

export async function recoverVaultSessions(
  vault: VaultSessionAccess,
  organizationIds: readonly string[],
  activeOrganizationId: string | null,
  storage: SlotStorage | null = pageStorage(),
): Promise<VaultRecoveryResult> {
  if (!storage || isMarked(storage)) return SKIPPED;
  let recovered = 0;
  let stranded = 0;
  for (const organizationId of organizationIds) {
    let session;
    try {
      session = await vault.readSession(organizationId);
    } catch {
      // The vault may still hold a session for it: try again at the next start.
      stranded += 1;
      continue;
    }
    if (!session) continue;
    if (!readOrganizationSession(organizationId, activeOrganizationId, storage)) {
      writeOrganizationSession(organizationId, activeOrganizationId, session, storage);
      if (!readOrganizationSession(organizationId, activeOrganizationId, storage)) {
        stranded += 1;
        continue;
      }
    }
    recovered += 1;
    try {
      await vault.deleteSession(organizationId);
    } catch {
      stranded += 1;
    }
  }
  if (stranded > 0) return { status: 'incomplete', recovered, stranded };
  try {
    storage.setItem(VAULT_RECOVERY_MARKER_KEY, '1');
  } catch {
    return { status: 'incomplete', recovered, stranded };
  }
  return { status: 'complete', recovered, stranded };
}

// The first step of the service window's start. Never fails: the start goes on regardless.
export async function recoverVaultSessionsAtServiceStart(bridge: HostBridge): Promise<void> {
  try {
    const [profiles, active] = await Promise.all([
      bridge.invoke('list_notification_profiles'),
      bridge.invoke('read_active_notification_organization'),
    ]);
    const organizationIds = (Array.isArray(profiles) ? profiles : [])
      .map((profile: unknown) => (profile as { organizationId?: unknown } | null)?.organizationId)
      .filter((id): id is string => typeof id === 'string');
    if (organizationIds.length === 0) return;
    await recoverVaultSessions(hostVaultSessionAccess(bridge), organizationIds, typeof active === 'string' ? active : null);
  } catch (error) {
    console.error('Desktop session vault recovery failed', error);
  }
}
