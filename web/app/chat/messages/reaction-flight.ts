// A picked emoji flies into its message's reaction row: bubbles register their row while mounted.
const rows = new Map<string, HTMLElement>();

export function registerReactionRow(messageId: string, element: HTMLElement | null): void {
  if (element) rows.set(messageId, element);
  else rows.delete(messageId);
}

const FLIGHT_MS = 550;
const PILL_WAIT_MS = 480;
const reducedMotion = () => globalThis.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false;

function pillOf(messageId: string, emoji: string): HTMLElement | null {
  return rows.get(messageId)?.querySelector<HTMLElement>(`[data-emoji="${CSS.escape(emoji)}"]`) ?? null;
}

async function waitForPill(messageId: string, emoji: string): Promise<HTMLElement | null> {
  const deadline = performance.now() + PILL_WAIT_MS;
  for (;;) {
    const pill = pillOf(messageId, emoji);
    if (pill || performance.now() > deadline) return pill;
    await new Promise((resolve) => requestAnimationFrame(resolve));
  }
}

export function pop(element: HTMLElement): void {
  element.classList.remove('reaction-pop');
  void element.offsetWidth;
  element.classList.add('reaction-pop');
}

export async function flyReaction(from: HTMLElement, messageId: string, emoji: string): Promise<void> {
  const start = from.getBoundingClientRect();
  const pill = await waitForPill(messageId, emoji);
  if (reducedMotion()) return;
  const target = pill ?? rows.get(messageId);
  if (!target) return;
  const end = target.getBoundingClientRect();
  const sx = start.left + start.width / 2;
  const sy = start.top + start.height / 2;
  const ex = end.left + end.width / 2;
  const ey = end.top + end.height / 2;
  const cx = (sx + ex) / 2;
  const cy = Math.min(sy, ey) - 20;
  const copy = document.createElement('span');
  copy.textContent = emoji;
  copy.setAttribute('aria-hidden', 'true');
  Object.assign(copy.style, { position: 'fixed', left: '0', top: '0', fontSize: '24px', lineHeight: '24px', pointerEvents: 'none', zIndex: '100' });
  document.body.append(copy);
  const frames: Keyframe[] = [];
  for (let step = 0; step <= 10; step += 1) {
    const t = step / 10;
    const x = (1 - t) ** 2 * sx + 2 * (1 - t) * t * cx + t ** 2 * ex - 12;
    const y = (1 - t) ** 2 * sy + 2 * (1 - t) * t * cy + t ** 2 * ey - 12;
    frames.push({ transform: `translate(${x}px, ${y}px) scale(${1 - 0.12 * t})` });
  }
  await copy.animate(frames, { duration: FLIGHT_MS, easing: 'cubic-bezier(0.288, 0.004, 1, 0.105)' }).finished.catch(() => undefined);
  copy.remove();
  const landed = pillOf(messageId, emoji);
  if (landed) pop(landed);
}
