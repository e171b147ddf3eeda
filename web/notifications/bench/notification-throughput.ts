// Deliveries per second through the stream client, the engine and the IndexedDB store
// (fake-indexeddb), for a burst of 10 000 events to 100 conversations.
// Run: npx tsx web/notifications/bench/notification-throughput.ts (BENCH_EVENTS to change the burst)
// The application's modules read Vite's build settings, so the run goes through Vite's module runner.
import { runnerImport } from 'vite';

await runnerImport(new URL('./notification-throughput-run.ts', import.meta.url).pathname, {
  configFile: false,
  logLevel: 'warn',
});
