// Every file address signed so far expires while the page stays open: the service's clock and
// the page's move on together, so neither the service nor anything the page keeps by time still
// takes an old address for a good one. The page's clock must have been installed
// (`page.clock.install()`) before the page loaded. Returns the undo of the service's clock.
import type { Page } from 'playwright-core';
import { moveServiceClock, PAST_ADDRESS_LIFETIME_MS } from '../../service/service-clock.ts';

export async function expireEveryAddress(...pages: Page[]): Promise<() => void> {
  const restore = moveServiceClock(PAST_ADDRESS_LIFETIME_MS);
  for (const page of pages) await page.clock.fastForward(PAST_ADDRESS_LIFETIME_MS);
  return restore;
}
