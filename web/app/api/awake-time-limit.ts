// A time limit that counts only the time this page actually ran. When a window's processes are
// stopped (a stalled machine, a frozen session), a plain timer runs out the moment they resume,
// before the page reads the answer that arrived meanwhile; for a renewal, that answer has already
// spent the old token, so giving up on it loses the session.
const TICK_MS = 250;
// The most one tick may count: hidden pages may have their timers spaced out to a second or so,
// anything longer is a stall.
const MAX_COUNTED_PER_TICK_MS = 2_000;

export interface AwakeTimeLimit {
  signal: AbortSignal;
  dispose(): void;
}

export function awakeTimeLimit(limitMs: number, now: () => number = Date.now): AwakeTimeLimit {
  const controller = new AbortController();
  let counted = 0;
  let last = now();
  const timer = setInterval(() => {
    const at = now();
    counted += Math.min(Math.max(at - last, 0), MAX_COUNTED_PER_TICK_MS);
    last = at;
    if (counted < limitMs) return;
    clearInterval(timer);
    controller.abort(new DOMException('The request ran past its time limit.', 'TimeoutError'));
  }, TICK_MS);
  return { signal: controller.signal, dispose: () => clearInterval(timer) };
}
