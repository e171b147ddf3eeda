// The script the main page loads before anything is drawn: the entry and the chunks its HTML
// preloads (the entry's static imports). What a start costs the user is decided by this list;
// everything else must arrive through import() when a route or a feature first needs it.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { WEB_DIST } from './harness/static-site.ts';

const BUDGET_BYTES = 250 * 1000;

// Strings that only these libraries' code holds.
const LATER_AREAS: [string, string][] = [
  ['the whiteboard', 'excalidraw-'],
  ['the rich-text editor', 'ProseMirror-focused'],
  ['the PDF viewer', 'pdfjs_internal_id_'],
  ['calls', 'livekit-engine'],
  ['the offline database', 'DexieError'],
];

function firstPageScripts(): string[] {
  const html = readFileSync(join(WEB_DIST, 'index.html'), 'utf8');
  const entries = [...html.matchAll(/<script type="module"[^>]* src="\/(assets\/[^"]+\.js)"/g)].map((m) => m[1]!);
  const preloads = [...html.matchAll(/<link rel="modulepreload"[^>]* href="\/(assets\/[^"]+\.js)"/g)].map((m) => m[1]!);
  return [...entries, ...preloads];
}

describe("the main page's first load", () => {
  const scripts = firstPageScripts();
  const code = new Map(scripts.map((file) => [file, readFileSync(join(WEB_DIST, file))]));

  it(`stays within ${BUDGET_BYTES / 1000} KB of gzip'd script`, () => {
    expect(scripts.length).toBeGreaterThan(1);
    const sizes = [...code].map(([file, bytes]) => [file, gzipSync(bytes).length] as const);
    const total = sizes.reduce((sum, [, size]) => sum + size, 0);
    const listing = sizes.map(([file, size]) => `${file} ${size}`).join('\n');
    expect(total, `first page scripts (gzip'd bytes):\n${listing}`).toBeLessThanOrEqual(BUDGET_BYTES);
  });

  it.each(LATER_AREAS)('leaves out %s', (_area, marker) => {
    const holding = [...code].filter(([, bytes]) => bytes.includes(marker)).map(([file]) => file);
    expect(holding).toEqual([]);
  });
});
