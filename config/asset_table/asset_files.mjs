// The file-system side shared by the asset-table scripts.
import { readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

// Dot files are the build's own bookkeeping (scripts/build.sh's stamp of its inputs), not pages.
export async function listFiles(dir) {
  const found = [];
  for (const entry of await readdir(dir, { withFileTypes: true, recursive: true })) {
    if (entry.isFile() && !entry.name.startsWith('.')) found.push(join(entry.parentPath ?? entry.path, entry.name));
  }
  return found;
}

// Leaves the file (and its modification time) alone when it already holds the data.
export async function writeIfChanged(path, data) {
  const current = await readFile(path).catch(() => null);
  if (current && Buffer.compare(current, Buffer.from(data)) === 0) return;
  await writeFile(path, data);
}
