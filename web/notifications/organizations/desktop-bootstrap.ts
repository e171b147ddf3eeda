// Before the main window first draws inside the desktop host, the organisation the host keeps
// active (or its first one) is taken into use: its domain and runtime configuration become the
// page's, and the API client and title follow. The run never fails: every failure is "blocked".
import { isDesktopHost } from '../../app/runtime/environment';
import { setDocumentTitle } from '../../app/runtime/document-title';
import { clearRuntimeConfiguration, storeRuntimeConfig } from '../../app/runtime/runtime-config';
import { normalizeTenantDomain, storeTenantDomain } from '../../app/runtime/tenant-domain';
import { configureApiClientFor } from '../../app/session/api-client-config';
import { adoptBareSession, clearStoredSession } from '../../app/session/session-store';
import { loadOrganizations, setActiveOrganizationId, vaultClient } from './desktop-organizations';
import { BOOTSTRAP_FAILED_MESSAGE } from './messages';
import { OrganizationStorageError, type NotificationCredentialVaultClient } from './vault-client';

export type DesktopBootstrapResult =
  | { status: 'ready'; hasHost: boolean }
  | { status: 'blocked'; hasHost: false; error: string };

export async function bootstrapDesktopOrganizations(
  client: NotificationCredentialVaultClient = vaultClient(),
): Promise<DesktopBootstrapResult> {
  try {
    const { organizations, activeId } = await loadOrganizations(client);
    const chosen = organizations.find((organization) => organization.id === activeId) ?? organizations[0];
    const domain = chosen ? normalizeTenantDomain(chosen.domain) : null;
    if (!chosen || domain === null) {
      clearRuntimeConfiguration();
      clearStoredSession(activeId);
      return { status: 'ready', hasHost: false };
    }
    if (activeId === null) setActiveOrganizationId(chosen.id, client);
    adoptBareSession(chosen.id);
    storeTenantDomain(domain);
    storeRuntimeConfig(chosen.runtimeConfig);
    configureApiClientFor(chosen.runtimeConfig);
    setDocumentTitle(chosen.runtimeConfig);
    return { status: 'ready', hasHost: true };
  } catch (error) {
    // The host's own error texts are English sentences for developers, not for the person.
    const own = error instanceof OrganizationStorageError && error.message.trim() !== '';
    return { status: 'blocked', hasHost: false, error: own ? error.message.trim() : BOOTSTRAP_FAILED_MESSAGE };
  }
}

let memoised: Promise<DesktopBootstrapResult> | null = null;

// One run per page, shared by the boot and the bootstrap gate, until reset for "try again".
export function ensureDesktopOrganizations(): Promise<DesktopBootstrapResult> {
  if (!isDesktopHost()) return Promise.resolve({ status: 'ready', hasHost: false });
  memoised ??= bootstrapDesktopOrganizations();
  return memoised;
}

export function resetDesktopOrganizations(): void {
  memoised = null;
}
