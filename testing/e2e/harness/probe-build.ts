// Builds the API client probe page with the web application's own modules, once per run.
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build } from 'vite';

export const PROBE_BASE = '/e2e-probe/';

export async function buildProbe(): Promise<string> {
  const outDir = await mkdtemp(join(tmpdir(), 'qiro-probe-'));
  await build({
    root: resolve(import.meta.dirname, '../probe'),
    base: PROBE_BASE,
    logLevel: 'error',
    configFile: false,
    build: { outDir, emptyOutDir: true },
  });
  return outDir;
}
