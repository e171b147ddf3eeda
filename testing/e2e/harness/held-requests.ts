// Holds a page's requests of one method and path until the test lets each one through, so that a
// test puts the two sides of a race in the order it needs by waiting for states, not for time.
// Held at "request", the service has not seen it yet; held at "answer", the service has answered
// it and the page gets that answer when it is let through.
import type { Page, Request } from 'playwright-core';

export interface HeldRequest {
  request: Request;
  pass(): void;
}

export interface HeldRequests {
  held: HeldRequest[];
  // Lets every held request through, and every later one at once.
  open(): void;
}

export async function holdRequests(page: Page, method: string, pathname: string, at: 'request' | 'answer' = 'request'): Promise<HeldRequests> {
  const held: HeldRequest[] = [];
  const waiting = new Set<() => void>();
  let opened = false;
  await page.route(
    (url) => url.pathname === pathname,
    async (route) => {
      const request = route.request();
      if (opened || request.method() !== method) return route.fallback();
      const answer = at === 'answer' ? await route.fetch() : null;
      await new Promise<void>((resolve) => {
        if (opened) return resolve();
        const pass = () => {
          waiting.delete(pass);
          resolve();
        };
        waiting.add(pass);
        held.push({ request, pass });
      });
      return answer ? route.fulfill({ response: answer }) : route.fallback();
    },
  );
  return {
    held,
    open() {
      opened = true;
      for (const pass of [...waiting]) pass();
    },
  };
}
