// How the key page shows a stored key while hidden: short keys wholly masked, longer ones with
// their first and last six characters.
const SHOWN_EDGE = 6;
const WHOLLY_MASKED_UP_TO = 16;

export function maskKey(key: string): string {
  if (key.length <= WHOLLY_MASKED_UP_TO) return '•'.repeat(key.length);
  return key.slice(0, SHOWN_EDGE) + '•'.repeat(key.length - 2 * SHOWN_EDGE) + key.slice(-SHOWN_EDGE);
}
