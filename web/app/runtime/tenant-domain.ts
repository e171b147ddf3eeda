// The organisation's domain as the person types it, and the one stored for the current tenant.
import { readStorage, removeStorage, writeStorage } from './safe-storage';

export const TENANT_DOMAIN_KEY = 'qiro-desk:desktop-tenant-domain';

// At least two labels of letters, digits and "-", none beginning or ending with "-".
const DOMAIN_PATTERN = /^[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?(?:\.[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)+$/i;

function hostOf(text: string): string | null {
  try {
    if (text.includes('://')) return new URL(text).hostname;
    if (text.includes('/') || text.includes('?')) return new URL(`https://${text}`).hostname;
    return text;
  } catch {
    return null;
  }
}

// Takes a bare domain, a domain with a path, or a whole address; gives the lower-case host name
// or null. Local names never name a tenant.
export function normalizeTenantDomain(input: unknown): string | null {
  if (typeof input !== 'string') return null;
  const trimmed = input.trim();
  if (!trimmed) return null;
  const host = hostOf(trimmed);
  if (host === null) return null;
  let domain = host.trim().toLowerCase();
  if (domain.endsWith('.')) domain = domain.slice(0, -1);
  if (!DOMAIN_PATTERN.test(domain) || domain === 'localhost' || domain.endsWith('.local')) return null;
  return domain;
}

export function readStoredTenantDomain(): string | null {
  const stored = readStorage(TENANT_DOMAIN_KEY);
  if (stored === null) return null;
  const domain = normalizeTenantDomain(stored);
  if (domain === null) removeStorage(TENANT_DOMAIN_KEY);
  return domain;
}

export function storeTenantDomain(input: unknown): void {
  const domain = normalizeTenantDomain(input);
  if (domain !== null) writeStorage(TENANT_DOMAIN_KEY, domain);
}

export function clearStoredTenantDomain(): void {
  removeStorage(TENANT_DOMAIN_KEY);
}

// A name of two labels or fewer is its own parent.
export function parentDomain(host: string): string {
  return host.split('.').slice(-2).join('.');
}

export function isInDomainFamily(host: string, family: string): boolean {
  const parent = parentDomain(family);
  return host === parent || host.endsWith(`.${parent}`);
}
