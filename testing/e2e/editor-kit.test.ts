// The rich-text editor kit in a real browser against the test service, on a probe page that
// mounts it alone: Persian text, a link (a script address refused), a picture uploaded through
// the upload node (one the mail store cannot take refused first), and the HTML it hands back.
import { mkdtemp, readFile, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { editorMessages as text } from '../../web/app/editor/messages.ts';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback, type LoopbackGuard } from './harness/loopback-guard.ts';
import { buildProbe } from './harness/probe-build.ts';
import { pictureLoaded } from './harness/pictures.ts';

const PICTURE = resolve(import.meta.dirname, '../../config/icons/128x128.png');
const EMOJI_IMAGES = resolve(import.meta.dirname, '../../node_modules/emoji-datasource-twitter/img/twitter/64');

let service: TestService;
let browser: TestBrowser;
let guard: LoopbackGuard;
let page: Page;
let vectorPicture: string;
let oversizedPicture: string;
const errors: string[] = [];
vi.setConfig({ testTimeout: 60_000 });

beforeAll(async () => {
  const [probeDir, launched, folder] = await Promise.all([buildProbe('editor-probe', '/'), launchBrowser(), mkdtemp(join(tmpdir(), 'qiro-editor-'))]);
  vectorPicture = join(folder, 'drawing.svg');
  await writeFile(vectorPicture, '<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>');
  oversizedPicture = join(folder, 'huge.png');
  await writeFile(oversizedPicture, Buffer.alloc(5 * 1024 * 1024 + 1));
  browser = launched;
  service = await startTestService({ webRoot: probeDir });
  guard = await guardLoopback(browser.context);
  page = await browser.context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  // The probe holds no emoji images; the application's build serves this same folder.
  await page.route('**/assets/emoji/64/*', (route) => route.fulfill({ path: join(EMOJI_IMAGES, new URL(route.request().url()).pathname.split('/').pop()!) }));
  await page.goto(`${service.origin}/probe`);
  await page.waitForFunction(() => window.editorProbe !== undefined);
  const demo = service.users[0]!;
  await page.evaluate(([domain, email, password]) => window.editorProbe!.signIn(domain!, email!, password!), [DEMO_ORGANIZATION.domain, demo.email, demo.password]);
});
afterAll(async () => {
  await browser?.close();
  await service?.close();
});

const storedHtml = () => page.evaluate(() => window.editorProbe!.html());
const area = () => page.getByRole('textbox', { name: text.areaLabel });

test('Persian text is typed into the right-to-left editor', async () => {
  expect(await page.locator('[data-slot="simple-editor"]').getAttribute('dir')).toBe('rtl');
  await area().click();
  await page.keyboard.type('سلام دنیا');
  expect(await storedHtml()).toBe('<p>سلام دنیا</p>');
  expect(await page.evaluate(() => window.editorProbe!.updates())).toBeGreaterThan(0);
});

test('a script address is refused when the link is set; an address without a scheme is stored as https', async () => {
  await page.keyboard.press('End');
  await page.keyboard.type(' ');
  await page.getByRole('button', { name: text.link }).click();
  const field = page.getByPlaceholder(text.linkPlaceholder);
  await field.fill('javascript:alert(document.domain)');
  await field.press('Enter');
  await page.getByText(text.linkRefused).waitFor();
  expect(await storedHtml()).not.toContain('javascript:');
  await field.fill('example.test/page');
  await field.press('Enter');
  await expect.poll(storedHtml).toContain('<a target="_blank" rel="noopener noreferrer nofollow" href="https://example.test/page">https://example.test/page</a>');
});

test('a picture the mail store cannot take is refused in Persian; a PNG is uploaded and inserted', async () => {
  await area().press('End');
  await page.getByRole('button', { name: text.imageLabel }).click();
  const input = page.getByTestId('image-upload-input');
  await input.setInputFiles(vectorPicture);
  await page.getByRole('alert').filter({ hasText: 'drawing.svg' }).waitFor();
  expect(await storedHtml()).toContain('data-type="image-upload"');
  await input.setInputFiles(PICTURE);
  await expect.poll(storedHtml).not.toContain('image-upload');
  const html = (await storedHtml())!;
  // The HTML keeps the stored file, not its address, which expires; the editor shows it.
  const src = /<img src="([^"]+)" alt="128x128" title="128x128">/.exec(html)?.[1];
  expect(src).toMatch(/^cid:[0-9a-f]+$/);
  const shown = page.locator('.simple-editor img[alt="128x128"]');
  await expect.poll(() => shown.evaluate(pictureLoaded)).toBe(true);
  expect(await shown.getAttribute('src')).toMatch(new RegExp(`^${service.origin}/storage/mail-downloads/`));
  const stored = await fetch((await shown.getAttribute('src'))!);
  expect([stored.status, stored.headers.get('content-type')]).toEqual([200, 'image/png']);
  expect(html.startsWith('<p>سلام دنیا <a ')).toBe(true);
});

test('a typed emoji is painted with its image once the file has loaded and stays a character in the HTML', async () => {
  await area().press('Control+End');
  await page.keyboard.type('خوب 😀');
  const painted = page.locator('.simple-editor .pm-emoji');
  await painted.waitFor();
  expect(await painted.textContent()).toBe('😀');
  expect(await painted.getAttribute('style')).toMatch(/^--pm-emoji: url\("\/assets\/emoji\/64\/1f600\.png"\);?$/);
  expect(await storedHtml()).toContain('خوب 😀');
});

const uploads = () => service.requests.filter((request) => request.method === 'POST' && request.path === '/v1/mail/attachments').length;

test('more pictures than the limit upload nothing; an oversized one is skipped and the rest are inserted in order', async () => {
  await area().press('Control+End');
  await page.getByRole('button', { name: text.imageLabel }).click();
  const input = page.getByTestId('image-upload-input');
  const before = uploads();
  await input.setInputFiles([PICTURE, PICTURE, PICTURE, PICTURE]);
  await page.waitForTimeout(300);
  expect(uploads()).toBe(before);
  expect(await storedHtml()).toContain('data-type="image-upload"');
  const first = join(await mkdtemp(join(tmpdir(), 'qiro-editor-')), 'first.png');
  await writeFile(first, await readFile(PICTURE));
  await input.setInputFiles([first, oversizedPicture, PICTURE]);
  await expect.poll(storedHtml).not.toContain('image-upload');
  expect(uploads()).toBe(before + 2);
  const alts = Array.from((await storedHtml())!.matchAll(/<img [^>]*alt="([^"]+)"/g), (match) => match[1]);
  expect(alts.slice(-2)).toEqual(['first', '128x128']);
  expect(guard.refused).toEqual([]);
  expect(errors).toEqual([]);
});
