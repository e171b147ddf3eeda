// Moves the clock of the in-process test service forward, so that the addresses it signed
// expire without waiting for them; the browsers keep their own time. Returns the undo.
import { vi } from 'vitest';

export function moveServiceClock(forwardMs: number): () => void {
  const realNow = Date.now.bind(Date);
  const spy = vi.spyOn(Date, 'now').mockImplementation(() => realNow() + forwardMs);
  return () => spy.mockRestore();
}

// What it takes for every address signed so far to have expired.
export const PAST_ADDRESS_LIFETIME_MS = 6 * 60_000;
