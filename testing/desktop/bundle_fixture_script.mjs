// Bundles one fixture script from TypeScript with the application's own modules. The output is
// rewritten only when its content changed, so an unchanged bundle rebuilds nothing after it.
import { mkdtemp, readFile, rm, writeFile, mkdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { build } from 'vite';

const { values } = parseArgs({ options: { entry: { type: 'string' }, out: { type: 'string' } } });
if (!values.entry || !values.out) throw new Error('usage: bundle_fixture_script.mjs --entry <file.ts> --out <file.js>');

const staging = await mkdtemp(join(tmpdir(), 'qiro-fixture-'));
try {
  await build({
    configFile: false,
    logLevel: 'error',
    build: {
      outDir: staging,
      emptyOutDir: true,
      minify: false,
      lib: { entry: resolve(values.entry), formats: ['iife'], name: 'qiroFixture', fileName: () => basename(values.out) },
    },
  });
  const bundle = await readFile(join(staging, basename(values.out)));
  const previous = await readFile(values.out).catch(() => null);
  if (!previous || !previous.equals(bundle)) {
    await mkdir(dirname(values.out), { recursive: true });
    await writeFile(values.out, bundle);
  }
} finally {
  await rm(staging, { recursive: true, force: true });
}
