// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { formatBadgeCount, formatFaCount, toPersianDigits } from './digits';

describe('toPersianDigits', () => {
  it.each([
    [0, '۰'],
    [1234567890, '۱۲۳۴۵۶۷۸۹۰'],
    [-3.25, '-۳.۲۵'],
    ['ساعت 10:45', 'ساعت ۱۰:۴۵'],
    ['۱۲ already', '۱۲ already'],
    ['', ''],
    [12n, '۱۲'],
  ])('%s → %s', (value, expected) => {
    expect(toPersianDigits(value)).toBe(expected);
  });
});

describe('formatBadgeCount', () => {
  it.each([
    [0, null, null],
    [-4, null, null],
    [Number.NaN, null, null],
    [1, '۱', '1'],
    [7, '۷', '7'],
    [99, '۹۹', '99'],
    [100, '۹۹+', '99+'],
    [150, '۹۹+', '99+'],
    [Number.POSITIVE_INFINITY, null, null],
  ])('%s → %s / %s', (count, persian, latin) => {
    expect(formatBadgeCount(count)).toBe(persian);
    expect(formatBadgeCount(count, 'latin')).toBe(latin);
  });
});

describe('formatFaCount', () => {
  it('uses the fa-IR number formatter', () => {
    expect(formatFaCount(12345)).toBe('۱۲٬۳۴۵');
  });
});
