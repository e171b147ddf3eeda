// Builds one probe page with the web application's own modules: run in a process of its own by
// `buildProbe` (arguments: the probe's folder beside this harness, the page's base, the output).
import { parseArgs } from 'node:util';
import { resolve } from 'node:path';
import tailwindcss from '@tailwindcss/vite';
import { build } from 'vite';

const { values } = parseArgs({ options: { folder: { type: 'string' }, base: { type: 'string' }, out: { type: 'string' } } });
if (!values.folder || !values.base || !values.out) throw new Error('usage: probe-page-build.ts --folder F --base B --out DIR');
await build({
  root: resolve(import.meta.dirname, '..', values.folder),
  base: values.base,
  logLevel: 'error',
  configFile: false,
  // The application's styles are written for the utility-class compiler; without it the probe's
  // pages lay out unstyled and their sizes can feed back into the stage's measuring for ever.
  plugins: [tailwindcss()],
  build: { outDir: values.out, emptyOutDir: true },
});
