// Compressed streams kept by the content they were made from, so that another build of the same
// files (a fresh clone, another table of the same pages) compresses nothing again. Several builds
// may share one folder at once: an entry appears whole or not at all, and only entries no build
// has used for a while are removed.
import { randomUUID } from 'node:crypto';
import { readdir, readFile, rename, rm, stat, utimes, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

export const UNUSED_ENTRY_DAYS = 7;

// The cached stream of `key`, made by `make` when the folder has none; `used` collects the keys.
export async function cachedStream(cacheDir, key, used, make) {
  used.add(key);
  const path = join(cacheDir, key);
  const cached = await readFile(path).catch(() => null);
  if (cached) {
    const now = new Date();
    await utimes(path, now, now).catch(() => {});
    return cached;
  }
  const stream = await make();
  const partial = join(cacheDir, `.${key}.${randomUUID()}.partial`);
  await writeFile(partial, stream);
  await rename(partial, path);
  return stream;
}

// Removes what no build used within UNUSED_ENTRY_DAYS, and partial files left by a stopped build.
export async function pruneStreamCache(cacheDir, used, now = Date.now()) {
  const oldest = now - UNUSED_ENTRY_DAYS * 24 * 60 * 60 * 1000;
  for (const name of await readdir(cacheDir)) {
    if (used.has(name)) continue;
    const path = join(cacheDir, name);
    const modified = await stat(path).then((info) => info.mtimeMs, () => now);
    if (modified < oldest) await rm(path, { force: true });
  }
}
