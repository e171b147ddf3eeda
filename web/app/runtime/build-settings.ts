// Values fixed when the web application is built (Vite's VITE_QIRO_* variables). They are read
// on every call, not captured at load, so a test can change them with vi.stubEnv.

export const PRODUCT_NAME = 'QiroDesk';

function setting(name: string): string {
  const value: unknown = import.meta.env[name];
  return typeof value === 'string' ? value.trim() : '';
}

// A development build (Vite's dev server and tests, or a build made with
// VITE_QIRO_DEVELOPMENT_BUILD=1) may reach a service on this machine over plain http.
export function isDevelopmentBuild(): boolean {
  return import.meta.env.DEV === true || setting('VITE_QIRO_DEVELOPMENT_BUILD') === '1';
}

// Blank gives "0.0.0".
export function buildVersion(): string {
  const value: unknown = import.meta.env.VITE_QIRO_APP_VERSION;
  const version = typeof value === 'string' ? value : '0.2.44';
  return version.trim() || '0.0.0';
}

// A development build of the desktop host names the local test service it was started beside
// (its https address); only a web build made for that host reads it.
function developmentHostDiscoveryOrigin(): string {
  if (import.meta.env.VITE_QIRO_DEVELOPMENT_HOST !== 'on' || typeof window === 'undefined') return '';
  const named: unknown = (window as { __QIRO_DEVELOPMENT__?: { discoveryOrigin?: unknown } }).__QIRO_DEVELOPMENT__
    ?.discoveryOrigin;
  return typeof named === 'string' ? named : '';
}

// The discovery service's origin. Unset, the discovery service is the page's own origin: a
// browser deployment that serves the web application beside its discovery endpoint (the local
// test service does) needs no setting.
export function discoveryOriginSetting(): string {
  return (developmentHostDiscoveryOrigin() || setting('VITE_QIRO_DISCOVERY_ORIGIN')).replace(/\/+$/, '');
}

export interface DefaultRuntimeConfigSetting {
  apiBaseUrl: string;
  chatApiUrl: string;
  chatWsUrl: string;
  notificationApiUrl: string;
  appEnvTitle: string;
  desktopDownloadUrl: string;
  appEnvLogoUrl: string;
}

// Each address trimmed; this build ships without a default unless the three addresses are set.
export function defaultRuntimeConfigSetting(): DefaultRuntimeConfigSetting {
  return {
    apiBaseUrl: setting('VITE_QIRO_API_BASE_URL'),
    chatApiUrl: setting('VITE_QIRO_CHAT_API_URL'),
    chatWsUrl: setting('VITE_QIRO_CHAT_WS_URL'),
    notificationApiUrl: setting('VITE_QIRO_NOTIFICATION_API_URL'),
    appEnvTitle: setting('VITE_QIRO_APP_ENV_TITLE'),
    desktopDownloadUrl: setting('VITE_QIRO_DESKTOP_DOWNLOAD_URL'),
    appEnvLogoUrl: setting('VITE_QIRO_APP_ENV_LOGO_URL'),
  };
}

export function fallbackDownloadUrlSetting(): string {
  return setting('VITE_QIRO_FALLBACK_DOWNLOAD_URL');
}
