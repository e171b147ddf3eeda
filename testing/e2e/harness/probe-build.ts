// Builds a probe page with the web application's own modules, once per test file.
import { execFile } from 'node:child_process';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

export const PROBE_BASE = '/e2e-probe/';

const PAGE_BUILD = join(import.meta.dirname, 'probe-page-build.ts');

// `folder` is the probe's folder beside this harness; its index.html is the page.
// The bundler runs in a process of its own: in the test's process, freeing its native module graph
// later ran as one task of seconds on the thread that holds the test service and drives the
// browsers, which a loaded machine stretched past a minute. It builds for production, as the web
// application ships (the runner's NODE_ENV "test" would give React's slower development code).
export async function buildProbe(folder = 'probe', base = PROBE_BASE): Promise<string> {
  const outDir = await mkdtemp(join(tmpdir(), 'qiro-probe-'));
  await promisify(execFile)(process.execPath, ['--import', 'tsx', PAGE_BUILD, '--folder', folder, '--base', base, '--out', outDir], {
    env: { ...process.env, NODE_ENV: 'production' },
    maxBuffer: 16 * 1024 * 1024,
  });
  return outDir;
}
