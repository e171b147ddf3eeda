// The throughput run on fake-indexeddb in Node; notification-throughput.ts starts it.
import 'fake-indexeddb/auto';
import { loadavg } from 'node:os';
import { burstReport } from './burst-report';
import { runThroughputBurst } from './throughput-burst';

const times = await runThroughputBurst(Number(process.env.BENCH_EVENTS ?? 10000));
for (const line of burstReport('fake-indexeddb (Node)', times, loadavg())) console.log(line);
