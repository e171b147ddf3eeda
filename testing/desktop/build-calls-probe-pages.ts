// Builds the calls probe's main page for the desktop client's call tests into --out: the same
// page the browser call tests load, whose media room is the test service's stand-in.
import { cp, rm } from 'node:fs/promises';
import { parseArgs } from 'node:util';
import { buildProbe } from '../e2e/harness/probe-build.ts';

const { values } = parseArgs({ options: { out: { type: 'string' } } });
if (!values.out) throw new Error('usage: build-calls-probe-pages.ts --out DIR');
// Read the test service's address from the development host, as the desktop client's pages do.
process.env.VITE_QIRO_DEVELOPMENT_HOST = 'on';
const built = await buildProbe('calls-probe', '/');
await rm(values.out, { recursive: true, force: true });
await cp(built, values.out, { recursive: true });
await rm(built, { recursive: true, force: true });
