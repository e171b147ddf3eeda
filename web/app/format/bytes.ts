// File sizes for people: binary multiples, Latin digits (shown left to right).

const UNITS = ['B', 'KB', 'MB', 'GB', 'TB'] as const;
const FACTOR = 1024;

/** A size that is not a finite non-negative number counts as 0. */
export function normaliseByteCount(bytes: unknown): number {
  return typeof bytes === 'number' && Number.isFinite(bytes) && bytes >= 0 ? bytes : 0;
}

/**
 * The value in the largest unit that keeps it at or above 1 (TB at most), with one decimal
 * below 10 in any unit but B, e.g. "1.5 KB", "10 KB", "1023 B".
 */
export function formatBytes(bytes: number): string {
  let value = normaliseByteCount(bytes);
  let unit = 0;
  while (value >= FACTOR && unit < UNITS.length - 1) {
    value /= FACTOR;
    unit += 1;
  }
  // A value that rounds up to the factor is shown in the next unit: 1023.6 KB reads "1.0 MB".
  if (unit < UNITS.length - 1 && Math.round(value) >= FACTOR) {
    value /= FACTOR;
    unit += 1;
  }
  const text = unit > 0 && value < 10 ? value.toFixed(1) : Math.round(value).toString();
  return `${text} ${UNITS[unit]}`;
}

/**
 * A size written into a sentence: isolated left to right, so that in a Persian line the figure
 * stays with its unit and the words around it keep their places ("2.1 KB از 1.0 GB").
 */
export function formatBytesInText(bytes: number): string {
  return `\u2066${formatBytes(bytes)}\u2069`;
}
