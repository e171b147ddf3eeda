// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  dayBucket,
  formatFaClock,
  formatFaDate,
  formatFaDateTime,
  formatFaDayLabel,
  formatFaIsoDay,
  formatFaListTime,
  formatFaPattern,
  formatFaRelative,
  isSameCalendarDay,
} from './dates';

// Local times, so the cases hold in any time zone. 2024-04-03 is Wednesday 15 Farvardin 1403;
// its Saturday-based week runs from Saturday 2024-03-30 to Friday 2024-04-05.
const at = (y: number, m: number, d: number, h = 12, min = 0, s = 0) => new Date(y, m - 1, d, h, min, s);
const wednesday = at(2024, 4, 3);

describe('day buckets and day labels', () => {
  it.each([
    ['a later time today', at(2024, 4, 3, 18), wednesday, 'today', 'امروز'],
    ['a future day', at(2024, 4, 9), wednesday, 'today', 'امروز'],
    ['the day before', at(2024, 4, 2, 0, 1), wednesday, 'yesterday', 'دیروز'],
    ['three days ago in the same week', at(2024, 3, 31), wednesday, 'this-week', 'یکشنبه'],
    ['the Saturday that opens the week', at(2024, 3, 30), at(2024, 4, 5), 'this-week', 'شنبه'],
    ['the Friday before a Saturday-based week', at(2024, 3, 29), wednesday, 'this-year', '۱۰ فروردین'],
    ['a Sunday seen on the next Saturday', at(2024, 3, 31), at(2024, 4, 6), 'this-year', '۱۲ فروردین'],
    ['an earlier day of the same Jalali year in another Gregorian year', at(2023, 12, 30), at(2024, 1, 10), 'this-year', '۹ دی'],
    ['the same Gregorian year but the previous Jalali year', at(2024, 3, 10), wednesday, 'older', '۲۰ اسفند ۱۴۰۲'],
    ['a year ago', at(2023, 3, 1), wednesday, 'older', '۱۰ اسفند ۱۴۰۱'],
  ])('%s', (_case, value, now, bucket, label) => {
    expect(dayBucket(value, now)).toBe(bucket);
    expect(formatFaDayLabel(value, now)).toBe(label);
  });
});

describe('formatFaRelative', () => {
  it.each([
    ['59 seconds ago', at(2024, 4, 3, 11, 59, 1), wednesday, 'همین الان'],
    ['a future time', at(2024, 4, 3, 12, 30), wednesday, 'همین الان'],
    ['a future day', at(2025, 1, 1), wednesday, 'همین الان'],
    ['one minute ago', at(2024, 4, 3, 11, 59), wednesday, '۱ دقیقه پیش'],
    ['59 minutes ago', at(2024, 4, 3, 11, 1), wednesday, '۵۹ دقیقه پیش'],
    ['one hour and one minute ago, same day', at(2024, 4, 3, 10, 59), wednesday, '۱ ساعت پیش'],
    ['eleven hours ago, same day', at(2024, 4, 3, 0, 30), wednesday, '۱۱ ساعت پیش'],
    ['23:50 yesterday seen at 00:10', at(2024, 4, 2, 23, 50), at(2024, 4, 3, 0, 10), '۲۰ دقیقه پیش'],
    ['22:00 yesterday seen at 01:00', at(2024, 4, 2, 22), at(2024, 4, 3, 1), 'دیروز'],
    ['two days ago', at(2024, 4, 1, 18), wednesday, '۲ روز پیش'],
    ['six days ago', at(2024, 3, 28), wednesday, '۶ روز پیش'],
    ['seven days ago, in this year', at(2024, 3, 27), wednesday, '۸ فروردین'],
    ['last Jalali year', at(2023, 3, 1), wednesday, '۱۰ اسفند ۱۴۰۱'],
  ])('%s', (_case, value, now, expected) => {
    expect(formatFaRelative(value, now)).toBe(expected);
  });

  it('measures against the current time by default', () => {
    expect(formatFaRelative(Date.now() - 5 * 60_000)).toBe('۵ دقیقه پیش');
  });
});

describe('clock, date and combined forms', () => {
  it('formats the clock with two Persian digits each', () => {
    expect(formatFaClock(at(2024, 4, 3, 9, 5))).toBe('۰۹:۰۵');
    expect(formatFaClock(at(2024, 4, 3, 23, 59))).toBe('۲۳:۵۹');
  });

  it('formats a date as day, month name and year', () => {
    expect(formatFaDate(wednesday)).toBe('۱۵ فروردین ۱۴۰۳');
    expect(formatFaDate(wednesday.getTime())).toBe('۱۵ فروردین ۱۴۰۳');
  });

  it.each([
    [at(2024, 4, 3, 9, 5), '۰۹:۰۵', 'امروز، ۰۹:۰۵'],
    [at(2024, 4, 2, 9, 5), 'دیروز', 'دیروز، ۰۹:۰۵'],
    [at(2024, 3, 31, 9, 5), 'یکشنبه', 'یکشنبه، ۰۹:۰۵'],
    [at(2023, 3, 1, 9, 5), '۱۰ اسفند ۱۴۰۱', '۱۰ اسفند ۱۴۰۱، ۰۹:۰۵'],
  ])('list time and date-time of %s', (value, listTime, dateTime) => {
    expect(formatFaListTime(value, wednesday)).toBe(listTime);
    expect(formatFaDateTime(value, wednesday)).toBe(dateTime);
  });

  it('formats date-fns patterns over the Jalali calendar in Persian digits', () => {
    const value = at(2024, 4, 3, 9, 5);
    expect(formatFaPattern(value, 'yyyy/MM/dd')).toBe('۱۴۰۳/۰۱/۱۵');
    expect(formatFaPattern(value, 'EEEE، d MMMM yyyy، ساعت HH:mm')).toBe('چهارشنبه، ۱۵ فروردین ۱۴۰۳، ساعت ۰۹:۰۵');
  });
});

describe('formatFaIsoDay', () => {
  it.each([
    ['1403-01-15', '۱۵ فروردین ۱۴۰۳'],
    ['1403-12-30', '۳۰ اسفند ۱۴۰۳'],
    ['1402-12-30', ''],
    ['1403-13-01', ''],
    ['1403-00-10', ''],
    ['1403-01-32', ''],
    ['1403-1-15', ''],
    ['1403-01-5', ''],
    [' 1403-01-15', ''],
    ['1403-01-15T00:00', ''],
    ['۱۴۰۳-۰۱-۱۵', ''],
    ['', ''],
    [14030115, ''],
    [null, ''],
  ])('%s → "%s"', (value, expected) => {
    expect(formatFaIsoDay(value)).toBe(expected);
  });
});

describe('invalid values', () => {
  it.each([['not a date'], [''], [Number.NaN], [null], [undefined], [new Date('x')]])(
    'gives the empty text for %s',
    (value) => {
      expect(formatFaClock(value)).toBe('');
      expect(formatFaDate(value)).toBe('');
      expect(formatFaDayLabel(value, wednesday)).toBe('');
      expect(formatFaListTime(value, wednesday)).toBe('');
      expect(formatFaDateTime(value, wednesday)).toBe('');
      expect(formatFaRelative(value, wednesday)).toBe('');
      expect(formatFaPattern(value, 'yyyy')).toBe('');
      expect(isSameCalendarDay(value, wednesday)).toBe(false);
      expect(isSameCalendarDay(wednesday, value)).toBe(false);
    },
  );

  it('gives the empty text when the reference time is invalid', () => {
    expect(formatFaRelative(wednesday, 'garbage')).toBe('');
  });
});

describe('isSameCalendarDay', () => {
  it.each([
    [at(2024, 4, 3, 0, 0), at(2024, 4, 3, 23, 59), true],
    [at(2024, 4, 3, 23, 59), at(2024, 4, 4, 0, 0), false],
    [at(2024, 4, 3).toISOString(), at(2024, 4, 3, 1).getTime(), true],
  ])('%s and %s → %s', (a, b, expected) => {
    expect(isSameCalendarDay(a, b)).toBe(expected);
  });
});
