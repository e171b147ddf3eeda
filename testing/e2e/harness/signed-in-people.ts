// A test service with a browser of its own for each person named, each signed in, the pages'
// uncaught errors and refused addresses collected, and the person's own requests to the service.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect } from 'vitest';
import { bearerCall, type BearerAnswer } from '../../service/bearer-call.ts';
import type { DemoUser } from '../../service/demo.ts';
import { startTestService, type TestService } from '../../service/server.ts';
import { launchBrowser, type TestBrowser } from './browser.ts';
import { guardLoopback, type LoopbackGuard } from './loopback-guard.ts';
import { setUpServerAndSignIn } from './sign-in.ts';
import { WEB_DIST } from './static-site.ts';

export interface SignedInPeople {
  service(): TestService;
  // A new page of the person's browser at the path.
  open(person: DemoUser, path: string): Promise<Page>;
  call(person: DemoUser, method: string, path: string, body?: unknown): Promise<BearerAnswer>;
}

export function signedInPeople(users: DemoUser[], browsing: DemoUser[], password: string): SignedInPeople {
  let service: TestService;
  const browsers = new Map<string, TestBrowser>();
  const guards: LoopbackGuard[] = [];
  const errors: string[] = [];
  beforeAll(async () => {
    service = await startTestService({ webRoot: WEB_DIST, users });
    for (const person of browsing) {
      const browser = await launchBrowser();
      browsers.set(person.id, browser);
      guards.push(await guardLoopback(browser.context));
      const page = await browser.context.newPage();
      await setUpServerAndSignIn(page, service.origin, { email: person.email, password });
      await page.close();
    }
  });
  afterAll(async () => {
    expect(guards.flatMap((guard) => guard.refused)).toEqual([]);
    expect(errors).toEqual([]);
    for (const browser of browsers.values()) await browser.close();
    await service?.close();
  });
  return {
    service: () => service,
    async open(person, path) {
      const page = await browsers.get(person.id)!.context.newPage();
      page.on('pageerror', (error) => errors.push(error.message));
      await page.goto(`${service.origin}${path}`);
      return page;
    },
    call: (person, method, path, body) => bearerCall(service.origin, method, path, service.sessions.open(person.id).accessToken, body),
  };
}
