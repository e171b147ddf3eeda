// Builds a probe page with the web application's own modules, once per run.
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import tailwindcss from '@tailwindcss/vite';
import { build } from 'vite';

export const PROBE_BASE = '/e2e-probe/';

// `folder` is the probe's folder beside this harness; its index.html is the page.
export async function buildProbe(folder = 'probe', base = PROBE_BASE): Promise<string> {
  const outDir = await mkdtemp(join(tmpdir(), 'qiro-probe-'));
  await build({
    root: resolve(import.meta.dirname, '..', folder),
    base,
    logLevel: 'error',
    configFile: false,
    // The application's styles are written for the utility-class compiler; without it the probe's
    // pages lay out unstyled and their sizes can feed back into the stage's measuring for ever.
    plugins: [tailwindcss()],
    build: { outDir, emptyOutDir: true },
  });
  return outDir;
}
