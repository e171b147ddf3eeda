// Finding an organisation's runtime configuration from its domain through the discovery
// service. Every failure gives null; the caller shows its own message.
import { isLocalHostName, pageHostname } from './environment';
import { discoveryOrigin, isAcceptableRuntimeConfig, storeRuntimeConfig, type RuntimeConfig } from './runtime-config';
import { normalizeTenantDomain, readStoredTenantDomain } from './tenant-domain';

export function discoveryUrl(domain: string): string {
  return `${discoveryOrigin()}/api/runtime-config?domain=${encodeURIComponent(domain)}`;
}

// Nothing is stored here.
export async function discoverRuntimeConfig(domain: unknown): Promise<RuntimeConfig | null> {
  const tenant = normalizeTenantDomain(domain);
  if (tenant === null) return null;
  try {
    const response = await fetch(discoveryUrl(tenant), {
      credentials: 'omit',
      headers: { Accept: 'application/json' },
    });
    if (!response.ok) return null;
    const answer: unknown = await response.json();
    return isAcceptableRuntimeConfig(answer, tenant) ? answer : null;
  } catch {
    return null;
  }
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
