// The unread total outside the page: a prefix on the page's title, and in the desktop host the
// main window's taskbar count and overlay picture.
import { formatBadgeCount, toPersianDigits } from '../app/format/digits';
import { hostBridge } from './host-bridge';

const TITLE_PREFIX = /^\([^)]*\) /;

export function titleWithUnread(title: string, total: number): string {
  const own = title.replace(TITLE_PREFIX, '');
  return total > 0 ? `(${toPersianDigits(total)}) ${own}` : own;
}

const OVERLAY_SIZE = 32;

// A red circle with the count; null where the page cannot draw.
async function overlayPicture(total: number): Promise<number[] | null> {
  const text = formatBadgeCount(total, 'latin');
  if (!text || typeof document === 'undefined') return null;
  const canvas = document.createElement('canvas');
  canvas.width = OVERLAY_SIZE;
  canvas.height = OVERLAY_SIZE;
  const context = canvas.getContext('2d');
  if (!context) return null;
  context.fillStyle = '#e11d48';
  context.beginPath();
  context.arc(OVERLAY_SIZE / 2, OVERLAY_SIZE / 2, OVERLAY_SIZE / 2, 0, Math.PI * 2);
  context.fill();
  context.fillStyle = '#ffffff';
  context.font = `bold ${text.length > 2 ? 12 : 16}px sans-serif`;
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  context.fillText(text, OVERLAY_SIZE / 2, OVERLAY_SIZE / 2 + 1);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  return blob ? Array.from(new Uint8Array(await blob.arrayBuffer())) : null;
}

// Window-call failures are swallowed: the count is a courtesy, not a duty.
export async function showUnreadOnTaskbar(total: number): Promise<void> {
  const host = hostBridge();
  if (!host) return;
  const value = total > 0 ? total : null;
  await host.invoke('plugin:window|set_badge_count', { value }).catch(() => undefined);
  const picture = value === null ? null : await overlayPicture(total).catch(() => null);
  await host.invoke('plugin:window|set_overlay_icon', { value: picture }).catch(() => undefined);
}
