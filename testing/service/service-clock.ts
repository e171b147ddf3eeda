// Moves the clock of the in-process test service forward, so that the addresses it signed
// expire without waiting for them; the browsers keep their own time. Moves add up; each returns
// its own undo.
import { vi, type MockInstance } from 'vitest';
import { ADDRESS_LIFETIME_MS } from './areas/signed-addresses.ts';

let offset = 0;
let moved: MockInstance<() => number> | null = null;

export function moveServiceClock(forwardMs: number): () => void {
  if (!moved) {
    const realNow = Date.now.bind(Date);
    moved = vi.spyOn(Date, 'now').mockImplementation(() => realNow() + offset);
  }
  offset += forwardMs;
  let undone = false;
  return () => {
    if (undone) return;
    undone = true;
    offset -= forwardMs;
    if (offset === 0) {
      moved?.mockRestore();
      moved = null;
    }
  };
}

// What it takes for every address signed so far to have expired.
export const PAST_ADDRESS_LIFETIME_MS = ADDRESS_LIFETIME_MS + 60_000;
