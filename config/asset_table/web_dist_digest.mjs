#!/usr/bin/env node
// Writes one digest of the web build (every file's path and content) to --out, touching the file
// only when the digest changes: the asset table is generated again only after a change.
import { createHash } from 'node:crypto';
import { mkdir, readFile } from 'node:fs/promises';
import { dirname, relative, sep } from 'node:path';
import { listFiles, writeIfChanged } from './asset_files.mjs';

const [distFlag, dist, outFlag, out] = process.argv.slice(2);
if (distFlag !== '--dist' || outFlag !== '--out' || !dist || !out) {
  throw new Error('usage: web_dist_digest.mjs --dist DIR --out FILE');
}
const digest = createHash('sha256');
for (const file of (await listFiles(dist)).sort()) {
  const path = relative(dist, file).split(sep).join('/');
  const content = await readFile(file);
  digest.update(`${path}\0${content.length}\0`).update(content);
}
await mkdir(dirname(out), { recursive: true });
await writeIfChanged(out, `${digest.digest('hex')}\n`);
