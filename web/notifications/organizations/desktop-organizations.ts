// The main window's copy of the host's organisation list and active organisation. Reads are
// served from memory; writes go to memory first and then to the host.
import { hostBridge } from '../../desktop/host-bridge';
import type { ServerProfile } from '../../app/organizations/server-profile';
import { fromNotificationProfile } from './profile-mapping';
import { notifyNotificationService } from './service-messages';
import { NotificationCredentialVaultClient } from './vault-client';

let organizations: ServerProfile[] = [];
let activeId: string | null = null;

export function vaultClient(): NotificationCredentialVaultClient {
  const bridge = hostBridge();
  if (!bridge) throw new Error('The desktop host is not available');
  return new NotificationCredentialVaultClient(bridge);
}

export function listOrganizations(): ServerProfile[] {
  return organizations.map((organization) => ({ ...organization }));
}

export function getActiveOrganizationId(): string | null {
  return activeId;
}

export function activeOrganizationRecord(): ServerProfile | null {
  return organizations.find((organization) => organization.id === activeId) ?? null;
}

// Either failure fails the whole load and changes nothing.
export async function loadOrganizations(
  client = vaultClient(),
): Promise<{ organizations: ServerProfile[]; activeId: string | null }> {
  const [profiles, active] = await Promise.all([client.listProfiles(), client.getActiveOrganization()]);
  organizations = profiles.map(fromNotificationProfile);
  activeId = active;
  return { organizations: listOrganizations(), activeId };
}

// The caller does not wait for the host; a refused write is only logged.
export function setActiveOrganizationId(organizationId: string, client = vaultClient()): void {
  activeId = organizationId;
  client.setActiveOrganization(organizationId).then(
    () => notifyNotificationService({ version: 1, type: 'active-organization-changed', organizationId }),
    (error: unknown) => console.error('Failed to persist active desktop Organization', error),
  );
}

// For tests: a fresh page.
export function forgetDesktopOrganizations(): void {
  organizations = [];
  activeId = null;
}
