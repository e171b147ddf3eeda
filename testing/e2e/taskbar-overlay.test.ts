// The taskbar overlay picture drawn by a real canvas in Chromium: a red disc of radius 15 on a
// clear 32 px square, the count in white, its glyphs smaller as the text grows.
import { build } from 'esbuild';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';

let browser: TestBrowser;
let page: Page;

beforeAll(async () => {
  const bundled = await build({
    entryPoints: [resolve(import.meta.dirname, '../../web/desktop/unread-badge.ts')],
    bundle: true,
    write: false,
    format: 'iife',
    globalName: 'unreadBadge',
    define: { 'import.meta.env': '{}' },
  });
  browser = await launchBrowser();
  page = await browser.context.newPage();
  await page.setContent('<!doctype html><title>overlay</title>');
  await page.addScriptTag({ content: bundled.outputFiles[0]!.text });
});

afterAll(async () => {
  await browser?.close();
});

interface Picture {
  png: boolean;
  width: number;
  height: number;
  pixel: (x: number, y: number) => [number, number, number, number];
  whiteRows: number;
  // Runs of columns holding white: one per glyph.
  glyphs: number;
}

// Draws the count, decodes the PNG it gave back, and reads its pixels.
async function picture(count: number): Promise<Picture | null> {
  const read = await page.evaluate(async (n) => {
    const api = (window as unknown as { unreadBadge: { renderOverlayIcon(count: number): Promise<Uint8Array | null> } }).unreadBadge;
    const bytes = await api.renderOverlayIcon(n);
    if (!bytes) return null;
    const bitmap = await createImageBitmap(new Blob([bytes as BlobPart], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d')!;
    context.drawImage(bitmap, 0, 0);
    const data = Array.from(context.getImageData(0, 0, bitmap.width, bitmap.height).data);
    const png = [0x89, 0x50, 0x4e, 0x47].every((byte, index) => bytes[index] === byte);
    return { png, width: bitmap.width, height: bitmap.height, data };
  }, count);
  if (!read) return null;
  const pixel = (x: number, y: number) => read.data.slice((y * read.width + x) * 4, (y * read.width + x) * 4 + 4) as [number, number, number, number];
  const white = (x: number, y: number) => pixel(x, y).every((value) => value > 200);
  const range = [...Array(read.width).keys()];
  const whiteRows = range.filter((y) => range.some((x) => white(x, y))).length;
  const columns = range.map((x) => range.some((y) => white(x, y)));
  const glyphs = columns.filter((on, x) => on && !columns[x - 1]).length;
  return { png: read.png, width: read.width, height: read.height, pixel, whiteRows, glyphs };
}

const RED: [number, number, number, number] = [0xdc, 0x26, 0x26, 255];

describe('the taskbar overlay picture', () => {
  test('is a red disc of radius 15 with clear corners', async () => {
    const drawn = (await picture(7))!;
    expect([drawn.png, drawn.width, drawn.height]).toEqual([true, 32, 32]);
    for (const [x, y] of [[0, 0], [31, 0], [0, 31], [31, 31], [16, 0], [0, 16], [31, 16]]) expect(drawn.pixel(x!, y!)[3]).toBe(0);
    for (const [x, y] of [[16, 2], [2, 16], [29, 16], [16, 29], [5, 16]]) expect(drawn.pixel(x!, y!)).toEqual(RED);
  });

  test('writes one, two and three characters in ever smaller type, "99+" above 99', async () => {
    const drawn = [];
    for (const count of [8, 88, 100, 5000]) drawn.push((await picture(count))!);
    const heights = drawn.map((one) => one.whiteRows);
    // Digits of bold 18, 14 and 11 px stand about 13, 10 and 8 rows tall.
    expect(heights[0]).toBeGreaterThanOrEqual(12);
    expect(heights[0]).toBeGreaterThan(heights[1]!);
    expect(heights[1]).toBeGreaterThan(heights[2]!);
    expect(heights[2]).toBeGreaterThanOrEqual(6);
    expect(drawn.map((one) => one.glyphs)).toEqual([1, 2, 3, 3]);
  });

  test.each([0, -3, Number.NaN])('draws nothing for %d', async (count) => {
    expect(await picture(count)).toBeNull();
  });
});
