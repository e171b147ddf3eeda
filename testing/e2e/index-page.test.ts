import { afterAll, beforeAll, expect, test } from 'vitest';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { serveWebBuild, type StaticSite } from './harness/static-site.ts';

let browser: TestBrowser;
let site: StaticSite;

beforeAll(async () => {
  site = await serveWebBuild();
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await site?.close();
});

test('the built index page loads right to left and runs its inline and module scripts', async () => {
  const page = await browser.context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${site.origin}/index.html`);
  await page.locator('#root h1').first().waitFor();
  expect(await page.evaluate(() => [document.documentElement.dir, document.documentElement.lang])).toEqual(['rtl', 'fa']);
  expect(await page.evaluate(() => (window as unknown as { EXCALIDRAW_ASSET_PATH: string }).EXCALIDRAW_ASSET_PATH))
    .toBe(`${site.origin}/excalidraw-assets/`);
  expect(errors).toEqual([]);
});
