// One test file's browser and test service for notifications in a plain browser: the page and the
// service meet over https, as an organisation's would, Web Notifications are allowed, and every
// tab can be hidden (page-visibility.ts).
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { startTestService, type TestService } from '../../service/server.ts';
import { launchBrowser, type TestBrowser } from './browser.ts';
import { guardLoopback } from './loopback-guard.ts';
import { PAGE_SWITCHES } from './page-visibility.ts';
import { WEB_DIST } from './static-site.ts';

export interface NotificationBrowserRun {
  service: TestService;
  browser: TestBrowser;
  // The service's https origin, where the pages are opened.
  origin: string;
  // What the pages threw.
  errors: string[];
  openTab(path: string): Promise<Page>;
}

export function notificationBrowserRun(): NotificationBrowserRun {
  let certificateFolder = '';
  const run = {
    errors: [] as string[],
    async openTab(path: string) {
      const page = await run.browser.context.newPage();
      page.on('pageerror', (error) => run.errors.push(error.message));
      await page.goto(`${run.origin}${path}`);
      return page;
    },
  } as NotificationBrowserRun;
  beforeAll(async () => {
    certificateFolder = await mkdtemp(join(tmpdir(), 'qiro-certificate-'));
    [run.service, run.browser] = await Promise.all([
      startTestService({ webRoot: WEB_DIST, httpsPort: 0, certificatePath: join(certificateFolder, 'service.pem') }),
      launchBrowser({ trustAnyCertificate: true }),
    ]);
    run.origin = run.service.httpsOrigin!;
    await guardLoopback(run.browser.context);
    await run.browser.context.grantPermissions(['notifications'], { origin: run.origin });
    await run.browser.context.addInitScript(PAGE_SWITCHES);
  });
  afterAll(async () => {
    await run.browser?.close();
    await run.service?.close();
    if (certificateFolder) await rm(certificateFolder, { recursive: true, force: true });
  });
  return run;
}
