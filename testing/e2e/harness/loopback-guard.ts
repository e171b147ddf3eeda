// Holds a browser context to this machine: every request is recorded, and one that would
// leave 127.0.0.1 is aborted and reported.
import type { BrowserContext } from 'playwright-core';

export interface LoopbackGuard {
  requested: string[];
  refused: string[];
}

export async function guardLoopback(context: BrowserContext): Promise<LoopbackGuard> {
  const guard: LoopbackGuard = { requested: [], refused: [] };
  await context.route('**/*', async (route) => {
    const address = route.request().url();
    guard.requested.push(address);
    const url = new URL(address);
    if (url.hostname === '127.0.0.1' || url.protocol === 'data:' || url.protocol === 'blob:') return route.fallback();
    guard.refused.push(address);
    return route.abort('blockedbyclient');
  });
  return guard;
}

// Holds a browser to this machine without intercepting its requests, for the call tests: the
// requests of a Document Picture-in-Picture window stall under interception. Everything but
// loopback goes to a proxy that does not exist.
export const LOOPBACK_ONLY_FLAGS = ['--proxy-server=http://127.0.0.1:9'];
