// The organisation's domain as the person types it, and the one stored for the current tenant.
import { readStorage, removeStorage, writeStorage } from './safe-storage';

export const TENANT_DOMAIN_KEY = 'qiro-desk:desktop-tenant-domain';

// At least two labels of letters, digits and "-", none beginning or ending with "-".
const DOMAIN_PATTERN = /^[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?(?:\.[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)+$/i;
const MAX_DOMAIN_LENGTH = 253;

// Persian and Arabic-Indic digits, as a Persian keyboard types them.
function asciiDigits(text: string): string {
  return text.replace(/[\u06f0-\u06f9\u0660-\u0669]/g, (digit) => {
    const code = digit.charCodeAt(0);
    return String(code >= 0x06f0 ? code - 0x06f0 : code - 0x0660);
  });
}

// The host as an https address would read it: a name written in Persian becomes its punycode
// form, a port (":443") is dropped.
function hostOf(text: string): string | null {
  try {
    const url = new URL(text.includes('://') ? text : `https://${text}`);
    return url.username || url.password ? null : url.hostname;
  } catch {
    return null;
  }
}

// Takes a bare domain, a domain with a port or a path, or a whole address; gives the lower-case
// ASCII host name or null. Local names never name a tenant.
export function normalizeTenantDomain(input: unknown): string | null {
  if (typeof input !== 'string') return null;
  const trimmed = asciiDigits(input.trim());
  if (!trimmed) return null;
  const host = hostOf(trimmed);
  if (host === null) return null;
  let domain = host.trim().toLowerCase();
  if (domain.endsWith('.')) domain = domain.slice(0, -1);
  if (domain.length > MAX_DOMAIN_LENGTH || !DOMAIN_PATTERN.test(domain)) return null;
  if (domain === 'localhost' || domain.endsWith('.local')) return null;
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
