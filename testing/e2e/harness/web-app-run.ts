// One test file's run of the built web application: the test service serving it, a browser held
// to this machine, and the errors its pages throw. Started before the file's tests, ended after.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { startTestService, type TestService } from '../../service/server.ts';
import { launchBrowser, type TestBrowser } from './browser.ts';
import { guardLoopback, type LoopbackGuard } from './loopback-guard.ts';
import { WEB_DIST } from './static-site.ts';

export interface WebAppRun {
  service: TestService;
  browser: TestBrowser;
  guard: LoopbackGuard;
  pageErrors: string[];
  // A new page whose thrown errors land in `pageErrors`.
  openPage(): Promise<Page>;
}

export function webAppRun(): WebAppRun {
  const run = {
    pageErrors: [],
    async openPage() {
      const page = await run.browser.context.newPage();
      page.on('pageerror', (error) => run.pageErrors.push(error.message));
      return page;
    },
  } as unknown as WebAppRun;
  beforeAll(async () => {
    [run.service, run.browser] = await Promise.all([startTestService({ webRoot: WEB_DIST }), launchBrowser()]);
    run.guard = await guardLoopback(run.browser.context);
  });
  afterAll(async () => {
    await run.browser?.close();
    await run.service?.close();
  });
  return run;
}
