// Before the main window first draws inside the desktop host, the organisation the host keeps
// active (or else its first one) is taken into use: its domain and runtime configuration (as
// discovery gives it now, else as rebuilt from the origins the host keeps) become the page's,
// and the API client and title follow. The run never rejects: a failure is
// "blocked", and nothing else of the application runs until "try again" succeeds.
import { discoverRuntimeConfig } from '../runtime/discovery';
import { setDocumentTitle } from '../runtime/document-title';
import { isDesktopHost } from '../runtime/environment';
import { clearRuntimeConfiguration, storeRuntimeConfig } from '../runtime/runtime-config';
import { normalizeTenantDomain, storeTenantDomain } from '../runtime/tenant-domain';
import { configureApiClientFor } from '../session/api-client-config';
import { adoptBareSession, clearStoredSession } from '../session/session-store';
import { organizationMessages } from './messages';
import { listServerProfiles, loadServerProfiles, refreshDesktopRuntimeConfigs, setActiveServerId } from './organization-store';

export type DesktopBootstrapResult =
  | { status: 'ready'; hasHost: boolean }
  | { status: 'blocked'; hasHost: false; error: string };

// The page's own errors name the fault; a refusal of the host (a bare text) is shown as the
// general text.
function failureText(error: unknown): string {
  const text = error instanceof Error ? error.message.trim() : '';
  return text || organizationMessages.bootstrapFailed;
}

async function run(): Promise<DesktopBootstrapResult> {
  const { activeId } = await loadServerProfiles();
  await refreshDesktopRuntimeConfigs(discoverRuntimeConfig);
  const profiles = listServerProfiles();
  const chosen = profiles.find((profile) => profile.id === activeId) ?? profiles[0];
  const domain = chosen ? normalizeTenantDomain(chosen.domain) : null;
  if (!chosen || domain === null) {
    clearRuntimeConfiguration();
    clearStoredSession();
    return { status: 'ready', hasHost: false };
  }
  // Also when the host's active organisation is not in its list: the host must agree with the
  // page on which organisation's session and notifications are current.
  if (chosen.id !== activeId) await setActiveServerId(chosen.id);
  adoptBareSession(chosen.id);
  storeTenantDomain(domain);
  storeRuntimeConfig(chosen.runtimeConfig);
  configureApiClientFor(chosen.runtimeConfig);
  setDocumentTitle(chosen.runtimeConfig);
  return { status: 'ready', hasHost: true };
}

export async function runDesktopBootstrap(): Promise<DesktopBootstrapResult> {
  if (!isDesktopHost()) return { status: 'ready', hasHost: false };
  try {
    return await run();
  } catch (error) {
    return { status: 'blocked', hasHost: false, error: failureText(error) };
  }
}

let memoised: Promise<DesktopBootstrapResult> | null = null;

// One run per page, shared by the boot and the bootstrap gate, until reset for "try again".
export function bootstrapDesktopOrganizations(): Promise<DesktopBootstrapResult> {
  if (!isDesktopHost()) return Promise.resolve({ status: 'ready', hasHost: false });
  memoised ??= runDesktopBootstrap();
  return memoised;
}

export function resetDesktopBootstrap(): void {
  memoised = null;
}
