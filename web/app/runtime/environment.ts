// Where the page runs: inside the desktop host (its bridge object is present) or in a browser.
import { hostBridge } from '../../desktop/host-bridge';

// The host name under which the desktop host serves its own pages (qiro://localhost/).
export const DESKTOP_PAGE_HOST = 'localhost';

export function isDesktopHost(): boolean {
  return hostBridge() !== undefined;
}

export function pageHostname(): string {
  return typeof window === 'undefined' ? '' : window.location.hostname;
}

export function pageOrigin(): string {
  return typeof window === 'undefined' ? '' : window.location.origin;
}

// Pages served from the developer's machine may talk to services over plain http and ws.
export function isLocalHostName(host: string): boolean {
  return host === 'localhost' || host === '127.0.0.1' || host.endsWith('.local');
}

export function isDesktopPageHost(host: string): boolean {
  return host === DESKTOP_PAGE_HOST || host.endsWith(`.${DESKTOP_PAGE_HOST}`);
}
