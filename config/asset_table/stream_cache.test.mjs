import { mkdtemp, readdir, readFile, utimes, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { cachedStream, pruneStreamCache, UNUSED_ENTRY_DAYS } from './stream_cache.mjs';

const DAY = 24 * 60 * 60 * 1000;

describe('the shared stream cache', () => {
  it('makes a stream once, and a build reading meanwhile sees it whole or not at all', async () => {
    const dir = await mkdtemp(join(tmpdir(), 'stream-cache-'));
    const size = 32 << 20;
    let made = 0;
    const make = async () => {
      made += 1;
      return Buffer.alloc(size, 7);
    };
    const written = cachedStream(dir, 'k', new Set(), make);
    const seen = [];
    let done = false;
    written.finally(() => (done = true));
    while (!done) {
      const read = await readFile(join(dir, 'k')).catch(() => null);
      if (read) seen.push(read.length);
      await new Promise((resolve) => setImmediate(resolve));
    }
    expect((await written).length).toBe(size);
    expect(seen.every((length) => length === size)).toBe(true);
    expect((await cachedStream(dir, 'k', new Set(), make)).length).toBe(size);
    expect(made).toBe(1);
    expect(await readdir(dir)).toEqual(['k']);
  });

  it("keeps what another build used lately and removes what nobody used for a week, left partial files too", async () => {
    const dir = await mkdtemp(join(tmpdir(), 'stream-cache-'));
    const now = Date.now();
    for (const name of ['used', 'recent', 'stale', '.stale.x.partial']) await writeFile(join(dir, name), name);
    const old = new Date(now - (UNUSED_ENTRY_DAYS + 1) * DAY);
    for (const name of ['used', 'stale', '.stale.x.partial']) await utimes(join(dir, name), old, old);
    await pruneStreamCache(dir, new Set(['used']), now);
    expect((await readdir(dir)).sort()).toEqual(['recent', 'used']);
  });

  it('refreshes the age of an entry it serves', async () => {
    const dir = await mkdtemp(join(tmpdir(), 'stream-cache-'));
    await writeFile(join(dir, 'k'), 'stream');
    const old = new Date(Date.now() - (UNUSED_ENTRY_DAYS + 1) * DAY);
    await utimes(join(dir, 'k'), old, old);
    expect((await cachedStream(dir, 'k', new Set(), async () => Buffer.from('other'))).toString()).toBe('stream');
    await pruneStreamCache(dir, new Set());
    expect(await readdir(dir)).toEqual(['k']);
  });
});
