// How the desktop client names itself to an organisation's API and to the windows it creates.
import { buildVersion, PRODUCT_NAME } from './build-settings';
import { isDesktopHost } from './environment';

export const CLIENT_IDENTIFICATION_HEADER = 'X-Qiro-Client';

type OperatingSystem = 'Windows' | 'macOS' | 'Linux';

function operatingSystem(): OperatingSystem | null {
  if (typeof navigator === 'undefined') return null;
  const agent = navigator.userAgent.toLowerCase();
  if (agent.includes('windows')) return 'Windows';
  if (agent.includes('mac os x') || agent.includes('macintosh')) return 'macOS';
  if (agent.includes('linux')) return 'Linux';
  const platform = navigator.platform;
  if (platform.includes('Win')) return 'Windows';
  if (platform.includes('Mac')) return 'macOS';
  if (platform.includes('Linux')) return 'Linux';
  return null;
}

// "QiroDesk/0.2.44 (Windows)" inside the desktop host; null in a browser.
export function clientIdentification(): string | null {
  if (!isDesktopHost()) return null;
  const os = operatingSystem();
  return `${PRODUCT_NAME}/${buildVersion()}${os ? ` (${os})` : ''}`;
}

export function windowUserAgent(): string {
  const own = typeof navigator === 'undefined' ? '' : navigator.userAgent;
  const identification = clientIdentification();
  return identification ? `${identification} ${own}`.trim() : own;
}
