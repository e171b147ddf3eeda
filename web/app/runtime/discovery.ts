// Finding an organisation's runtime configuration from its domain through the discovery
// service. Every failure gives null; the caller shows its own message.
import { isLocalHostName, pageHostname } from './environment';
import { discoveryOrigin, isAcceptableRuntimeConfig, storeRuntimeConfig, type RuntimeConfig } from './runtime-config';
import { normalizeTenantDomain, readStoredTenantDomain } from './tenant-domain';

export function discoveryUrl(domain: string): string {
  return `${discoveryOrigin()}/api/runtime-config?domain=${encodeURIComponent(domain)}`;
}

// Discovery gives up after this long, like the token refresh.
export const DISCOVERY_TIMEOUT_MS = 8000;

// Why nothing was found: the service has no usable configuration for the domain, nothing
// readable answered (no network, a captive portal's page, a cut-off body), or the time ran out.
export type DiscoveryFailure = 'not-found' | 'unreachable' | 'timeout';

export type DiscoveryResult = { config: RuntimeConfig } | { failure: DiscoveryFailure };

// Nothing is stored here.
export async function discoverRuntimeConfigResult(domain: unknown): Promise<DiscoveryResult> {
  const tenant = normalizeTenantDomain(domain);
  if (tenant === null) return { failure: 'not-found' };
  // The limit covers reading the body too: a service may stall half-way through it.
  const limit = new AbortController();
  const timer = setTimeout(() => limit.abort(new DOMException('Discovery timed out', 'TimeoutError')), DISCOVERY_TIMEOUT_MS);
  try {
    const response = await fetch(discoveryUrl(tenant), {
      credentials: 'omit',
      headers: { Accept: 'application/json' },
      signal: limit.signal,
    });
    if (!response.ok) return { failure: 'not-found' };
    const answer: unknown = await response.json();
    return isAcceptableRuntimeConfig(answer, tenant) ? { config: answer } : { failure: 'not-found' };
  } catch (error) {
    return { failure: limit.signal.aborted || (error instanceof DOMException && error.name === 'TimeoutError') ? 'timeout' : 'unreachable' };
  } finally {
    clearTimeout(timer);
  }
}

export async function discoverRuntimeConfig(domain: unknown): Promise<RuntimeConfig | null> {
  const result = await discoverRuntimeConfigResult(domain);
  return 'config' in result ? result.config : null;
}

// Asks again for the stored tenant, else for the organisation whose host serves the page.
export async function rediscoverRuntimeConfig(): Promise<RuntimeConfig | null> {
  let domain = readStoredTenantDomain();
  if (domain === null) {
    const host = pageHostname();
    if (!host || isLocalHostName(host)) return null;
    domain = host;
  }
  const config = await discoverRuntimeConfig(domain);
  if (config !== null) storeRuntimeConfig(config);
  return config;
}
