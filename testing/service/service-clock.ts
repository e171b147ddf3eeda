// Moves the clock of the in-process test service forward, so that the addresses it signed
// expire without waiting for them; the browsers keep their own time. Returns the undo.
import { vi } from 'vitest';
import { ADDRESS_LIFETIME_MS } from './areas/signed-addresses.ts';

export function moveServiceClock(forwardMs: number): () => void {
  const realNow = Date.now.bind(Date);
  const spy = vi.spyOn(Date, 'now').mockImplementation(() => realNow() + forwardMs);
  return () => spy.mockRestore();
}

// What it takes for every address signed so far to have expired.
export const PAST_ADDRESS_LIFETIME_MS = ADDRESS_LIFETIME_MS + 60_000;
