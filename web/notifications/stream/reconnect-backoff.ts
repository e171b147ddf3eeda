// Jittered exponential backoff: the cap doubles from one second up to thirty, and the delay is a
// uniform draw below the cap.
const BASE_DELAY_MS = 1000;
const MAX_DELAY_MS = 30000;

// `draw` counts the delays drawn since the connection last made progress, from 0.
export function reconnectDelayMs(draw: number, random: number): number {
  const cap = Math.min(BASE_DELAY_MS * 2 ** Math.min(draw, 30), MAX_DELAY_MS);
  const r = Number.isFinite(random) ? Math.min(Math.max(random, 0), 1) : 0;
  return Math.floor(r * cap);
}
