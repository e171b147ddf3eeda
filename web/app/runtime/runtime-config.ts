// Which service addresses the page uses: the stored configuration of the current organisation,
// else the build's default, else one derived from the page's own address.
import type { RuntimeConfig } from '../contracts/runtime-config';
import {
  defaultRuntimeConfigSetting,
  discoveryOriginSetting,
  fallbackDownloadUrlSetting,
  PRODUCT_NAME,
} from './build-settings';
import { isDesktopPageHost, isLocalHostName, pageHostname, pageOrigin } from './environment';
import { readStorage, removeStorage, writeStorage } from './safe-storage';
import {
  clearStoredTenantDomain,
  isInDomainFamily,
  normalizeTenantDomain,
  readStoredTenantDomain,
  storeTenantDomain,
} from './tenant-domain';

export type { RuntimeConfig } from '../contracts/runtime-config';

export const RUNTIME_CONFIG_KEY = 'qiro-desk:runtime-config';

type Loose = Record<string, unknown>;

function isObject(value: unknown): value is Loose {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isBlank(value: unknown): boolean {
  return typeof value === 'string' && value.trim() === '';
}

function isNonBlankText(value: unknown): value is string {
  return typeof value === 'string' && value.trim() !== '';
}

function parseUrl(value: unknown): URL | null {
  if (typeof value !== 'string') return null;
  try {
    return new URL(value);
  } catch {
    return null;
  }
}

export function discoveryOrigin(): string {
  return discoveryOriginSetting() || pageOrigin();
}

function discoveryHost(): string {
  return parseUrl(discoveryOrigin())?.hostname ?? '';
}

interface AddressRules {
  storedTenant: string | null;
  tenant: string | undefined;
}

function isServiceAddress(value: unknown, secure: string, insecure: string, rules: AddressRules): boolean {
  const url = parseUrl(value);
  if (!url) return false;
  const mustBeSecure = rules.storedTenant !== null || rules.tenant !== undefined;
  const protocolOk =
    url.protocol === secure || (!mustBeSecure && url.protocol === insecure && isLocalHostName(pageHostname()));
  if (!protocolOk) return false;
  const host = url.hostname;
  if (rules.storedTenant !== null) return host !== '';
  if (rules.tenant !== undefined) return isInDomainFamily(host, rules.tenant);
  const page = pageHostname();
  if (!page) return false;
  return isInDomainFamily(host, page) || host === discoveryHost();
}

// Whether the page may use this configuration. With a tenant given (discovery) the addresses
// must lie in that tenant's domain family; once a tenant is stored, any host over a secure
// protocol is accepted.
export function isValidRuntimeConfig(config: unknown, tenant?: string): config is RuntimeConfig {
  if (!isObject(config)) return false;
  const rules: AddressRules = { storedTenant: readStoredTenantDomain(), tenant };
  const { notificationApiUrl, appEnvLogoUrl } = config;
  return (
    isServiceAddress(config.apiBaseUrl, 'https:', 'http:', rules) &&
    isServiceAddress(config.chatApiUrl, 'https:', 'http:', rules) &&
    isServiceAddress(config.chatWsUrl, 'wss:', 'ws:', rules) &&
    (notificationApiUrl === undefined ||
      isBlank(notificationApiUrl) ||
      isServiceAddress(notificationApiUrl, 'https:', 'http:', rules)) &&
    isNonBlankText(config.appEnvTitle) &&
    parseUrl(config.desktopDownloadUrl)?.protocol === 'https:' &&
    (appEnvLogoUrl === undefined || isBlank(appEnvLogoUrl) || parseUrl(appEnvLogoUrl)?.protocol === 'https:')
  );
}

function hasLocalHost(value: unknown): boolean {
  const url = parseUrl(value);
  return url !== null && isLocalHostName(url.hostname);
}

// A developer's configuration whose service addresses all point at the local machine, over any
// protocol.
export function isLocalDevelopmentConfig(config: unknown): config is RuntimeConfig {
  if (!isObject(config)) return false;
  const { apiBaseUrl, chatApiUrl, chatWsUrl, notificationApiUrl, appEnvLogoUrl } = config;
  const addresses = [apiBaseUrl, chatApiUrl, chatWsUrl];
  if (!addresses.every((address) => isNonBlankText(address) && parseUrl(address) !== null)) return false;
  if (notificationApiUrl !== undefined && parseUrl(notificationApiUrl) === null) return false;
  if (!isNonBlankText(config.appEnvTitle) || !isNonBlankText(config.desktopDownloadUrl)) return false;
  if (appEnvLogoUrl !== undefined && !isBlank(appEnvLogoUrl) && parseUrl(appEnvLogoUrl) === null) return false;
  if (notificationApiUrl !== undefined) addresses.push(notificationApiUrl);
  return addresses.every(hasLocalHost);
}

export function isAcceptableRuntimeConfig(config: unknown, tenant?: string): config is RuntimeConfig {
  return isValidRuntimeConfig(config, tenant) || isLocalDevelopmentConfig(config);
}

export function readStoredRuntimeConfig(): RuntimeConfig | null {
  if (typeof window === 'undefined') return null;
  const stored = readStorage(RUNTIME_CONFIG_KEY);
  if (stored === null) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(stored);
  } catch {
    removeStorage(RUNTIME_CONFIG_KEY);
    return null;
  }
  if (isAcceptableRuntimeConfig(parsed)) return parsed;
  removeStorage(RUNTIME_CONFIG_KEY);
  return null;
}

export function storeRuntimeConfig(config: RuntimeConfig): void {
  writeStorage(RUNTIME_CONFIG_KEY, JSON.stringify(config));
}

export function defaultRuntimeConfig(): RuntimeConfig | null {
  const setting = defaultRuntimeConfigSetting();
  if (!setting.apiBaseUrl || !setting.chatApiUrl || !setting.chatWsUrl) return null;
  return {
    apiBaseUrl: setting.apiBaseUrl,
    chatApiUrl: setting.chatApiUrl,
    chatWsUrl: setting.chatWsUrl,
    ...(setting.notificationApiUrl ? { notificationApiUrl: setting.notificationApiUrl } : {}),
    appEnvTitle: setting.appEnvTitle || PRODUCT_NAME,
    desktopDownloadUrl: setting.desktopDownloadUrl || `${setting.apiBaseUrl}/download`,
    ...(setting.appEnvLogoUrl ? { appEnvLogoUrl: setting.appEnvLogoUrl } : {}),
  };
}

// An organisation's own host serves its REST and chat APIs under the page's origin.
export function derivedRuntimeConfig(): RuntimeConfig {
  if (typeof window === 'undefined') {
    return {
      apiBaseUrl: '',
      chatApiUrl: '',
      chatWsUrl: '',
      appEnvTitle: PRODUCT_NAME,
      desktopDownloadUrl: `${discoveryOrigin()}/download`,
    };
  }
  const { origin, protocol, host } = window.location;
  return {
    apiBaseUrl: origin,
    chatApiUrl: origin,
    chatWsUrl: `${protocol === 'https:' ? 'wss:' : 'ws:'}//${host}`,
    appEnvTitle: PRODUCT_NAME,
    desktopDownloadUrl: `${origin}/download`,
  };
}

export function currentRuntimeConfig(): RuntimeConfig {
  return readStoredRuntimeConfig() ?? defaultRuntimeConfig() ?? derivedRuntimeConfig();
}

export function clearRuntimeConfiguration(): void {
  removeStorage(RUNTIME_CONFIG_KEY);
  clearStoredTenantDomain();
}

export function isRuntimeConfigured(): boolean {
  return readStoredTenantDomain() !== null && readStoredRuntimeConfig() !== null;
}

export function notificationApiBase(config: RuntimeConfig): string {
  const notification = config.notificationApiUrl?.trim();
  return notification ? notification : config.apiBaseUrl;
}

export function organizationLogoUrl(config: RuntimeConfig): string | undefined {
  const logo = config.appEnvLogoUrl?.trim();
  return logo ? logo : undefined;
}

export function desktopDownloadUrl(): string {
  const fromConfig = currentRuntimeConfig().desktopDownloadUrl.trim();
  return fromConfig || fallbackDownloadUrlSetting() || `${discoveryOrigin()}/download`;
}

function originOf(value: string): string | null {
  const url = parseUrl(value);
  return url && url.origin !== 'null' ? url.origin : null;
}

// The organisation's own web origin, never the desktop host's page origin.
export function tenantOrigin(): string {
  const tenant = readStoredTenantDomain();
  if (tenant !== null) return `https://${tenant}`;
  for (const candidate of [pageOrigin(), currentRuntimeConfig().apiBaseUrl]) {
    const origin = originOf(candidate);
    if (origin && !isDesktopPageHost(new URL(origin).hostname)) return origin;
  }
  return '';
}

export function tenantHost(): string {
  const tenant = readStoredTenantDomain();
  if (tenant !== null) return tenant;
  const origin = tenantOrigin();
  return origin ? new URL(origin).hostname : '';
}

// Stores the organisation chosen by domain together with its configuration; a configuration
// that is not acceptable leaves neither stored.
export function applyTenantConfiguration(domain: unknown, config: unknown): boolean {
  const tenant = normalizeTenantDomain(domain);
  if (tenant === null) return false;
  storeTenantDomain(tenant);
  if (!isAcceptableRuntimeConfig(config)) {
    clearRuntimeConfiguration();
    return false;
  }
  storeRuntimeConfig(config);
  return true;
}
