#!/usr/bin/env node
// Turns the web build into the executable's asset table: one Brotli stream per file in a
// single blob, and a C++ index with the content-policy script hashes. Streams are cached by
// content (in QIRO_ASSET_CACHE, a folder builds may share, or beside the outputs), and outputs
// are rewritten only when they change, so an unchanged web build recompiles nothing.
import { mkdir, readFile } from 'node:fs/promises';
import { join, relative, sep } from 'node:path';
import { promisify } from 'node:util';
import { brotliCompress, constants } from 'node:zlib';
import { createHash } from 'node:crypto';
import { listFiles, writeIfChanged } from './asset_files.mjs';
import { PAGE_PATHS, cppString, hashSource, inlineScripts, isScript, mimeType } from './asset_table.mjs';
import { cachedStream, pruneStreamCache } from './stream_cache.mjs';

const compress = promisify(brotliCompress);

function parseArgs(argv) {
  const args = { quality: 11 };
  for (let i = 0; i < argv.length; i += 2) {
    const [key, value] = [argv[i], argv[i + 1]];
    if (key === '--dist') args.dist = value;
    else if (key === '--out') args.out = value;
    else if (key === '--quality') args.quality = Number(value);
    else throw new Error(`unknown argument ${key}`);
  }
  if (!args.dist || !args.out || !(args.quality >= 0 && args.quality <= 11)) {
    throw new Error('usage: generate_asset_table.mjs --dist DIR --out DIR [--quality 0-11]');
  }
  return args;
}

function brotliStream(bytes, path, quality, cacheDir, used) {
  const key = `${createHash('sha256').update(bytes).digest('hex')}-q${quality}.br`;
  return cachedStream(cacheDir, key, used, () => compress(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: quality,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      [constants.BROTLI_PARAM_MODE]: /^(text|application\/json)/.test(mimeType(path))
        ? constants.BROTLI_MODE_TEXT : constants.BROTLI_MODE_GENERIC,
    },
  }));
}

function renderIndex(entries, scriptHashes, inlineHashes) {
  const lines = [
    '// Generated from the web build; do not edit.',
    '#include "config_assets.h"',
    '',
    'extern "C" const unsigned char qiro_asset_blob[];',
    '',
    'namespace qiro::config {',
    'namespace {',
    '',
    'const AssetEntry kEntries[] = {',
    ...entries.map((e) => `    {${cppString(e.path)}, ${cppString(e.mime)}, {qiro_asset_blob + ${e.offset}, ${e.stored}}, ${e.size}},`),
    '};',
    '',
    '}  // namespace',
    '',
    'const EmbeddedAssets& embedded_assets() {',
    '  static const EmbeddedAssets assets{',
    '      AssetTable(kEntries),',
    '      {',
    ...scriptHashes.map((h) => `          ${cppString(h)},`),
    '      },',
    '      {',
    ...Object.entries(inlineHashes).map(
      ([page, hashes]) => `          {${cppString(page)}, {${hashes.map(cppString).join(', ')}}},`),
    '      },',
    '  };',
    '  return assets;',
    '}',
    '',
    '}  // namespace qiro::config',
    '',
  ];
  return lines.join('\n');
}

async function main() {
  const { dist, out, quality } = parseArgs(process.argv.slice(2));
  const cacheDir = process.env.QIRO_ASSET_CACHE || join(out, 'cache');
  await mkdir(cacheDir, { recursive: true });

  const files = (await listFiles(dist))
    .map((file) => ({ file, path: `/${relative(dist, file).split(sep).join('/')}` }))
    .sort((a, b) => Buffer.compare(Buffer.from(a.path), Buffer.from(b.path)));
  for (const page of PAGE_PATHS) {
    if (!files.some((f) => f.path === page)) throw new Error(`the web build has no ${page}`);
  }

  const used = new Set();
  const contents = await Promise.all(files.map(async ({ file, path }) => {
    const bytes = await readFile(file);
    return { path, bytes, stream: await brotliStream(bytes, path, quality, cacheDir, used) };
  }));

  const entries = [];
  const scriptHashes = [];
  const inlineHashes = {};
  let offset = 0;
  for (const { path, bytes, stream } of contents) {
    entries.push({ path, mime: mimeType(path), offset, stored: stream.length, size: bytes.length });
    offset += stream.length;
    if (isScript(path)) scriptHashes.push(hashSource(bytes));
    if (PAGE_PATHS.includes(path)) inlineHashes[path] = inlineScripts(bytes.toString('utf8')).map(hashSource);
  }

  await writeIfChanged(join(out, 'asset_blob.bin'), Buffer.concat(contents.map((c) => c.stream)));
  await writeIfChanged(join(out, 'asset_index.cpp'), renderIndex(entries, scriptHashes, inlineHashes));
  await pruneStreamCache(cacheDir, used);
  console.log(`asset table: ${entries.length} files, ${scriptHashes.length} scripts, ${offset} bytes stored`);
}

main().catch((error) => {
  console.error(`asset table: ${error.message}`);
  process.exit(1);
});
