// A page that runs the notification throughput burst on the browser's own IndexedDB.
import { runThroughputBurst } from '../../../web/notifications/bench/throughput-burst.ts';

declare global {
  interface Window {
    runThroughputBurst?: typeof runThroughputBurst;
  }
}
window.runThroughputBurst = runThroughputBurst;
