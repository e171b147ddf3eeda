// The unread total outside the page: a prefix on the page's title, and in the desktop host the
// main window's taskbar count and overlay picture.
import { formatBadgeCount, toPersianDigits } from '../app/format/digits';
import { PRODUCT_NAME } from '../app/runtime/build-settings';
import { hostBridge } from './host-bridge';

const TITLE_PREFIX = /^\(\S+\)\s*/;

// The title without a count prefix a previous page left on it.
export function baseTitle(title: string): string {
  return title.replace(TITLE_PREFIX, '') || PRODUCT_NAME;
}

export function titleWithUnread(base: string, total: number): string {
  return total > 0 ? `(${toPersianDigits(total)}) ${base}` : base;
}

const OVERLAY_SIZE = 32;
const OVERLAY_RADIUS = 15;
const OVERLAY_FILL = '#dc2626';

const overlayFont = (text: string) => `bold ${text.length >= 3 ? 11 : text.length === 2 ? 14 : 18}px system-ui, sans-serif`;

// A red circle with the count as PNG bytes; null where the page cannot draw or encode.
export async function renderOverlayIcon(count: number): Promise<Uint8Array | null> {
  const text = formatBadgeCount(count, 'latin');
  if (!text) return null;
  const canvas = document.createElement('canvas');
  canvas.width = OVERLAY_SIZE;
  canvas.height = OVERLAY_SIZE;
  const context = canvas.getContext('2d');
  if (!context) return null;
  const centre = OVERLAY_SIZE / 2;
  context.clearRect(0, 0, OVERLAY_SIZE, OVERLAY_SIZE);
  context.fillStyle = OVERLAY_FILL;
  context.beginPath();
  context.arc(centre, centre, OVERLAY_RADIUS, 0, Math.PI * 2);
  context.fill();
  context.fillStyle = '#ffffff';
  context.font = overlayFont(text);
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  context.fillText(text, centre, centre + 1);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  return blob ? new Uint8Array(await blob.arrayBuffer()) : null;
}

// Window-call failures are swallowed: the count is a courtesy, not a duty.
export async function applyTaskbarBadge(total: number): Promise<void> {
  const host = hostBridge();
  if (!host) return;
  const value = total > 0 ? total : null;
  await host.invoke('plugin:window|set_badge_count', { value }).catch(() => undefined);
  const picture = value === null ? null : await renderOverlayIcon(total).catch(() => null);
  if (value !== null && picture === null) return;
  await host.invoke('plugin:window|set_overlay_icon', { value: picture ? Array.from(picture) : null }).catch(() => undefined);
}
