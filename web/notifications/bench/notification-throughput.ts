// Deliveries per second through the stream client, the engine and the IndexedDB store, for a
// burst of events to 100 conversations: first 10 000 on fake-indexeddb in Node (the units' shim),
// then 2 000 on the engines' own IndexedDB (Chromium; WebKitGTK too in a desktop session), as the
// store runs in a page.
// Run: npx tsx web/notifications/bench/notification-throughput.ts (BENCH_EVENTS to change the burst)
// The application's modules read Vite's build settings, so the Node run goes through Vite's module
// runner; the browser run builds its page with Vite and drives it from the test workspace.
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { runnerImport } from 'vite';

await runnerImport(fileURLToPath(new URL('./notification-throughput-run.ts', import.meta.url)), {
  configFile: false,
  logLevel: 'warn',
});

const browserRun = fileURLToPath(new URL('../../../testing/bench/notification-throughput-engines.ts', import.meta.url));
const { status } = spawnSync(process.execPath, ['--import', 'tsx', browserRun], { stdio: 'inherit' });
process.exitCode = status ?? 1;
