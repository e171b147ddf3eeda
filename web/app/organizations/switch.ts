// Moving the page to another organisation. Switches never overlap: each waits for every switch
// still running, and a failed one does not hold up the next. Registered checkpoints (unsaved
// drafts) save first; only then are the session and the runtime configuration exchanged.
import type { QueryClient } from '@tanstack/react-query';
import { queryClient as sharedQueryClient } from '../boot/query-client';
import type { RuntimeConfig } from '../contracts/runtime-config';
import { setDocumentTitle } from '../runtime/document-title';
import { isDesktopHost } from '../runtime/environment';
import { applyTenantConfiguration, currentRuntimeConfig, RUNTIME_CONFIG_KEY } from '../runtime/runtime-config';
import { readStorage, removeStorage, writeStorage } from '../runtime/safe-storage';
import { TENANT_DOMAIN_KEY } from '../runtime/tenant-domain';
import { configureApiClientFor } from '../session/api-client-config';
import { PANEL_PATH, SIGN_IN_PATH } from '../session/auth-guard';
import { announceCurrentSession, readStoredSession, sessionStorageKey, type StoredSession } from '../session/session-store';
import { OrganizationSwitchError, type OrganizationSwitchPhase } from './errors';
import {
  ACTIVE_SERVER_ID_KEY,
  activeServerId,
  organizationVault,
  parkCurrentSession,
  restoreSession,
  setActiveServerId,
} from './organization-store';

export interface SwitchTarget {
  id: string;
  domain: string;
  runtimeConfig: RuntimeConfig;
}

export interface SwitchOptions {
  navigate?: (path: string) => void;
  reload?: () => void;
  queryClient?: QueryClient;
}

export interface SwitchResult {
  organizationId: string;
  session: StoredSession | null;
  requiresLogin: boolean;
}

export type SwitchCheckpoint = () => Promise<void>;

const checkpoints: SwitchCheckpoint[] = [];

// The hook runs before every switch, after those registered earlier.
export function registerSwitchCheckpoint(hook: SwitchCheckpoint): () => void {
  checkpoints.push(hook);
  return () => {
    const index = checkpoints.indexOf(hook);
    if (index >= 0) checkpoints.splice(index, 1);
  };
}

const isNonBlank = (value: unknown): value is string => typeof value === 'string' && value.trim() !== '';

function checkTarget(target: unknown): SwitchTarget {
  const candidate = (typeof target === 'object' && target !== null ? target : {}) as Partial<Record<keyof SwitchTarget, unknown>>;
  if (!isNonBlank(candidate.id)) throw new Error('Invalid Organization switch target.');
  if (!isNonBlank(candidate.domain)) throw new Error('Invalid Organization switch domain.');
  if (typeof candidate.runtimeConfig !== 'object' || candidate.runtimeConfig === null) {
    throw new Error('Organization runtime config is required.');
  }
  return { id: candidate.id, domain: candidate.domain, runtimeConfig: candidate.runtimeConfig as RuntimeConfig };
}

async function phase<T>(name: OrganizationSwitchPhase, failure: string, work: () => T | Promise<T>): Promise<T> {
  try {
    return await work();
  } catch (error) {
    throw new OrganizationSwitchError(name, failure, error);
  }
}

function applyRuntime(target: SwitchTarget): void {
  if (!applyTenantConfiguration(target.domain, target.runtimeConfig)) throw new Error('Invalid Organization runtime config.');
  configureApiClientFor(target.runtimeConfig);
  setDocumentTitle(target.runtimeConfig);
}

const SESSION_FAILURE = 'The destination Organization session could not be loaded.';

// What a browser switch changes in storage, as it stood before, so that a switch failing
// half-way leaves the page on the organisation it was on.
function browserStateSnapshot(): () => void {
  const active = activeServerId();
  const keys = [ACTIVE_SERVER_ID_KEY, RUNTIME_CONFIG_KEY, TENANT_DOMAIN_KEY, sessionStorageKey(), ...(active ? [sessionStorageKey(active)] : [])];
  const values = keys.map((key) => [key, readStorage(key)] as const);
  return () => {
    for (const [key, value] of values) {
      if (value === null) removeStorage(key);
      else writeStorage(key, value);
    }
    const config = currentRuntimeConfig();
    configureApiClientFor(config);
    setDocumentTitle(config);
  };
}

export async function performOrganizationSwitch(target: unknown, options: SwitchOptions = {}): Promise<SwitchResult> {
  const checked = checkTarget(target);
  const client = options.queryClient ?? sharedQueryClient;

  await phase('checkpoint', 'Draft checkpoint failed; the current Organization remains active.', async () => {
    for (const hook of [...checkpoints]) await hook();
  });

  let session: StoredSession | null;
  if (isDesktopHost()) {
    await phase('activation', 'The destination Organization could not be activated.', async () => {
      await organizationVault().setActiveOrganization(checked.id);
      await setActiveServerId(checked.id);
    });
    await phase('runtime', 'The destination Organization runtime could not be loaded.', () => applyRuntime(checked));
    session = await phase('session', SESSION_FAILURE, () => readStoredSession(checked.id));
  } else {
    const restore = browserStateSnapshot();
    session = await phase('session', SESSION_FAILURE, () => {
      try {
        parkCurrentSession();
        void setActiveServerId(checked.id);
        // The tenant domain is stored with the configuration, so a reload does not rediscover
        // the organisation that was left.
        applyRuntime(checked);
        return restoreSession(checked.id);
      } catch (error) {
        restore();
        throw error;
      }
    });
  }
  // The current session is now the destination's: whoever shows the signed-in person learns it
  // before anything is drawn for the destination (none there means nobody is signed in).
  announceCurrentSession();

  await phase('queries', 'Organization query state could not be reset.', () => client.clear());

  const requiresLogin = !session?.access_token;
  // A full load by assignment needs no reload after it.
  const navigate = options.navigate ?? ((path: string) => window.location.assign(path));
  const reload = options.reload ?? (options.navigate ? () => window.location.reload() : () => {});
  if (requiresLogin) {
    navigate(SIGN_IN_PATH);
  } else {
    navigate(PANEL_PATH);
    reload();
  }
  return { organizationId: checked.id, session, requiresLogin };
}

let queue: Promise<unknown> = Promise.resolve();

export function switchOrganization(target: unknown, options: SwitchOptions = {}): Promise<SwitchResult> {
  const run = queue.then(() => performOrganizationSwitch(target, options));
  queue = run.catch(() => undefined);
  return run;
}
