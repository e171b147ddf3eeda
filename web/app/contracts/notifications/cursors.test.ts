// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { compareCursors, maxCursor, notificationCursorSchema } from './cursors';

describe('notification cursor', () => {
  it.each(['0', '7', '1234567890123456789012345678901234567890'])('accepts %s', (value) => {
    expect(notificationCursorSchema.parse(value)).toBe(value);
  });

  it.each(['00', '01', '-1', '+1', '1.0', '1e3', ' 1', '1 ', '', '١', 7])('refuses %j', (value) => {
    const result = notificationCursorSchema.safeParse(value);
    expect(result.success).toBe(false);
    if (typeof value === 'string') expect(result.error?.issues[0]?.message).toBe('must be a decimal monotonic cursor');
  });

  it('compares as integers, not as text', () => {
    expect(maxCursor('9', '10')).toBe('10');
    expect(maxCursor('10', '9')).toBe('10');
    expect(compareCursors('9', '10')).toBe(-1);
    expect(compareCursors('0', '0')).toBe(0);
  });

  it('compares 40-digit cursors exactly, beyond double precision', () => {
    const a = '9007199254740993000000000000000000000001';
    const b = '9007199254740993000000000000000000000002';
    expect(Number(a)).toBe(Number(b));
    expect(compareCursors(a, b)).toBe(-1);
    expect(maxCursor(a, b)).toBe(b);
    expect(maxCursor(b, a)).toBe(b);
  });
});
