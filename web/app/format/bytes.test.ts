// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { formatBytes } from './bytes';

describe('formatBytes', () => {
  it.each([
    [0, '0 B'],
    [1, '1 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [10 * 1024 - 1, '10.0 KB'],
    [10240, '10 KB'],
    [1023 * 1024, '1023 KB'],
    [1023.4 * 1024, '1023 KB'],
    [1023.6 * 1024, '1.0 MB'],
    [1023.6, '1.0 KB'],
    [1023.6 * 1024 ** 3, '1.0 TB'],
    [1023.6 * 1024 ** 4, '1024 TB'],
    [5.25 * 1024 ** 2, '5.3 MB'],
    [3 * 1024 ** 3, '3.0 GB'],
    [42 * 1024 ** 4, '42 TB'],
    [2048 * 1024 ** 4, '2048 TB'],
    [-10, '0 B'],
    [Number.NaN, '0 B'],
    [Number.POSITIVE_INFINITY, '0 B'],
  ])('%s → %s', (bytes, expected) => {
    expect(formatBytes(bytes)).toBe(expected);
  });
});
