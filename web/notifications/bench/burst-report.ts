// The lines a throughput run prints, whichever IndexedDB it ran on.
import { BURST_CONVERSATIONS, type BurstTimes } from './throughput-burst';

export function burstReport(engine: string, times: BurstTimes, loadAverage: number[]): string[] {
  const rate = (ms: number) => (times.events / (ms / 1000)).toFixed(0);
  return [
    `${engine}: ${times.events} events to ${BURST_CONVERSATIONS} conversations (load average ${loadAverage.map((value) => value.toFixed(1)).join(' ')})`,
    `  stored and acknowledged: ${rate(times.acknowledgedMs)} deliveries/s (${times.acknowledgedMs.toFixed(0)} ms)`,
    `  stored, presented and marked: ${rate(times.markedMs)} deliveries/s (${times.markedMs.toFixed(0)} ms)`,
    `  toasts presented: ${times.presentations}, toast updates: ${times.updates}, records left pending: ${times.leftPending}`,
  ];
}
