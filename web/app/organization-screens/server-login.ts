// Preparing the sign-in to a further organisation, undoing it when the sign-in fails and
// finishing it when it succeeds. The snapshot holds everything the preparation changes, so that
// a rollback leaves the page as it was, the session of an organisation that was being added
// again included.
import type { QueryClient } from '@tanstack/react-query';
import { queryClient as sharedQueryClient } from '../boot/query-client';
import type { RuntimeConfig } from '../contracts/runtime-config';
import {
  activeServerId,
  clearActiveServerId,
  parkCurrentSession,
  parkedSessionKey,
  restoreSession,
  setActiveServerId,
} from '../organizations/organization-store';
import { setDocumentTitle } from '../runtime/document-title';
import { isDesktopHost } from '../runtime/environment';
import { applyTenantConfiguration, clearRuntimeConfiguration, readStoredRuntimeConfig } from '../runtime/runtime-config';
import { readStorage, removeStorage, writeStorage } from '../runtime/safe-storage';
import { readStoredTenantDomain } from '../runtime/tenant-domain';
import { configureApiClientFor } from '../session/api-client-config';
import { endSupersededSession } from '../session/superseded-sessions';
import { clearStoredSession, readStoredSession, sessionFromText, sessionStorageKey } from '../session/session-store';
import { SERVER_CONFIG_NOT_PERSISTED } from './messages';

export interface ServerLoginSnapshot {
  activeId: string | null;
  tenantDomain: string | null;
  runtimeConfig: RuntimeConfig | null;
  hadActiveSession: boolean;
  // Desktop: the stored session of the organisation being signed in to, as it was, so that
  // adding an organisation that is already known and failing to sign in keeps its session.
  targetId: string;
  targetSession: string | null;
}

function applyServer(domain: string, config: RuntimeConfig): void {
  if (!applyTenantConfiguration(domain, config)) throw new Error(SERVER_CONFIG_NOT_PERSISTED);
  // The host refuses an organisation it does not store yet; the save at sign-in sets it there.
  setActiveServerId(domain).catch(() => undefined);
  setDocumentTitle(config);
}

export function prepareServerLogin(domain: string, config: RuntimeConfig): ServerLoginSnapshot {
  const desktop = isDesktopHost();
  const snapshot: ServerLoginSnapshot = {
    activeId: activeServerId(),
    tenantDomain: readStoredTenantDomain(),
    runtimeConfig: readStoredRuntimeConfig(),
    hadActiveSession: Boolean(readStoredSession()?.access_token),
    targetId: domain,
    targetSession: desktop ? readStorage(sessionStorageKey(domain)) : null,
  };
  if (desktop) {
    applyServer(domain, config);
    clearStoredSession(domain);
  } else {
    if (snapshot.hadActiveSession) parkCurrentSession();
    clearStoredSession();
    applyServer(domain, config);
  }
  configureApiClientFor(config);
  return snapshot;
}

export async function rollbackServerLogin(snapshot: ServerLoginSnapshot, client: QueryClient = sharedQueryClient): Promise<void> {
  if (snapshot.tenantDomain !== null && snapshot.runtimeConfig !== null) {
    applyTenantConfiguration(snapshot.tenantDomain, snapshot.runtimeConfig);
    // A refusal is logged; the rollback goes on so the page is as it was.
    const restored = snapshot.activeId !== null ? setActiveServerId(snapshot.activeId) : clearActiveServerId();
    await restored.catch(() => undefined);
    configureApiClientFor(snapshot.runtimeConfig);
    setDocumentTitle(snapshot.runtimeConfig);
  } else {
    clearRuntimeConfiguration();
    await clearActiveServerId().catch(() => undefined);
  }
  if (snapshot.targetSession !== null) writeStorage(sessionStorageKey(snapshot.targetId), snapshot.targetSession);
  if (snapshot.hadActiveSession && snapshot.activeId !== null) restoreSession(snapshot.activeId);
  else if (snapshot.targetSession === null || snapshot.targetId !== snapshot.activeId) clearStoredSession();
  client.clear();
}

// The sign-in went through: the organisation's earlier session, set aside by the preparation
// (the desktop's copy in the snapshot, the browser's parked under the organisation's key), is
// superseded. Its tokens would still open the service, so it is ended there with its own token,
// and kept until the service took that (the next sign-out tries again). Nobody waits for it.
export function finishServerLogin(snapshot: ServerLoginSnapshot, apiBaseUrl: string): Promise<void> {
  let earlier: string | null = snapshot.targetSession;
  if (!isDesktopHost()) earlier = readStorage(parkedSessionKey(snapshot.targetId));
  const token = sessionFromText(earlier)?.access_token;
  const ending = token ? endSupersededSession(apiBaseUrl, token) : Promise.resolve();
  if (!isDesktopHost()) removeStorage(parkedSessionKey(snapshot.targetId));
  return ending;
}
