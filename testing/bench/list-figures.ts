// What the message list benchmarks read from one scroll through the long conversation, in the
// browser and in the desktop client alike.
export const MESSAGES = 10_000;
export const SCROLL_STEP_PX = 400;
// The first and the last so many messages loaded, to see how a frame's cost grows with the history.
export const BAND = 1_000;

export const percentile = (values: number[], share: number) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * share))] ?? 0;
export const ms = (value: number) => `${value.toFixed(1)} ms`;

export interface FrameFigures {
  frames: number;
  p50: number;
  p95: number;
  worst: number;
  firstBandP95: number;
  lastBandP95: number;
}

// Each frame as its time and how many messages were loaded when it was drawn.
export function frameFigures(frames: readonly { time: number; loaded: number }[], messages = MESSAGES): FrameFigures {
  const times = frames.map((frame) => frame.time);
  const band = (from: number, to: number) => frames.filter((frame) => frame.loaded >= from && frame.loaded < to).map((frame) => frame.time);
  return {
    frames: times.length,
    p50: percentile(times, 0.5),
    p95: percentile(times, 0.95),
    worst: Math.max(...times),
    firstBandP95: percentile(band(0, BAND), 0.95),
    lastBandP95: percentile(band(messages - BAND, messages + 1), 0.95),
  };
}
