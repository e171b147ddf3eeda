// Inside the desktop host, links meant for a new window (or opened with Ctrl or Shift) go to the
// system's handler instead of replacing the application. The protocols are exactly those the
// host's opener scope allows; any other link takes the web view's default course.
import { openExternal } from '../../desktop/open-external';
import { isDesktopHost } from '../runtime/environment';

const EXTERNAL_PROTOCOLS = new Set(['http:', 'https:', 'mailto:', 'tel:']);

function firstAnchor(event: Event): HTMLAnchorElement | null {
  for (const target of event.composedPath()) {
    if (target instanceof HTMLAnchorElement) return target;
  }
  return null;
}

function externalAddress(event: MouseEvent): string | null {
  const anchor = firstAnchor(event);
  if (!anchor || event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return null;
  if (!anchor.getAttribute('href')) return null;
  if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return null;
  try {
    const url = new URL(anchor.href);
    return EXTERNAL_PROTOCOLS.has(url.protocol) ? anchor.href : null;
  } catch {
    return null;
  }
}

export function installExternalLinkInterceptor(open: (url: string) => Promise<void> = openExternal): () => void {
  if (!isDesktopHost()) return () => undefined;
  const onClick = (event: MouseEvent) => {
    const address = externalAddress(event);
    if (address === null) return;
    event.preventDefault();
    event.stopPropagation();
    open(address).catch((error: unknown) => console.error('Failed to open external URL', error));
  };
  window.addEventListener('click', onClick, true);
  return () => window.removeEventListener('click', onClick, true);
}
