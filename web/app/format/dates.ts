// Dates as the interface shows them: the Solar Hijri calendar, Persian digits, local time and
// weeks that start on Saturday. Every function takes a date or anything a date is built from
// and answers the empty text for a value that gives no valid date.
import { differenceInCalendarDays, isSameDay, isSameWeek } from 'date-fns';
import { format as formatJalali, getYear as getJalaliYear, parse as parseJalali } from 'date-fns-jalali';
import { faIR } from 'date-fns-jalali/locale';
import { toPersianDigits } from './digits';
import { formatMessages as text } from './messages';

export type DateInput = Date | string | number | null | undefined;

/** Saturday, in the numbering of date-fns (Sunday is 0). */
export const WEEK_STARTS_ON = 6;

/**
 * The date the value stands for, or null. null and undefined give null rather than the epoch
 * that `new Date(null)` would build.
 */
export function toValidDate(value: DateInput): Date | null {
  if (value === null || value === undefined) return null;
  const date = value instanceof Date ? new Date(value.getTime()) : new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

export type DayBucket = 'today' | 'yesterday' | 'this-week' | 'this-year' | 'older';

/** Where a date falls as seen from "now"; future dates count as today. */
export function dayBucket(date: Date, now: Date): DayBucket {
  const days = differenceInCalendarDays(now, date);
  if (days <= 0) return 'today';
  if (days === 1) return 'yesterday';
  if (isSameWeek(date, now, { weekStartsOn: WEEK_STARTS_ON })) return 'this-week';
  if (getJalaliYear(date) === getJalaliYear(now)) return 'this-year';
  return 'older';
}

// The fa-IR formatter uses the Persian calendar and Persian digits by itself.
const clockFormat = new Intl.DateTimeFormat('fa-IR', { hour: '2-digit', minute: '2-digit' });
const fullDateFormat = new Intl.DateTimeFormat('fa-IR', { day: 'numeric', month: 'long', year: 'numeric' });
const dayMonthFormat = new Intl.DateTimeFormat('fa-IR', { day: 'numeric', month: 'long' });
const weekdayFormat = new Intl.DateTimeFormat('fa-IR', { weekday: 'long' });

function withDate(value: DateInput, render: (date: Date) => string): string {
  const date = toValidDate(value);
  return date ? render(date) : '';
}

function withDates(value: DateInput, now: DateInput, render: (date: Date, now: Date) => string): string {
  const date = toValidDate(value);
  const reference = toValidDate(now);
  return date && reference ? render(date, reference) : '';
}

/** Two-digit hour and minute, e.g. "۰۹:۰۵". */
export function formatFaClock(value: DateInput): string {
  return withDate(value, (date) => clockFormat.format(date));
}

/** Day, long month name and year, e.g. "۱ فروردین ۱۴۰۳". */
export function formatFaDate(value: DateInput): string {
  return withDate(value, (date) => fullDateFormat.format(date));
}

function dayLabel(date: Date, now: Date): string {
  switch (dayBucket(date, now)) {
    case 'today':
      return text.today;
    case 'yesterday':
      return text.yesterday;
    case 'this-week':
      return weekdayFormat.format(date);
    case 'this-year':
      return dayMonthFormat.format(date);
    case 'older':
      return fullDateFormat.format(date);
  }
}

/** "امروز", "دیروز", the weekday this week, day and month this year, else the full date. */
export function formatFaDayLabel(value: DateInput, now: DateInput = new Date()): string {
  return withDates(value, now, dayLabel);
}

/** The clock for today, else the day label. */
export function formatFaListTime(value: DateInput, now: DateInput = new Date()): string {
  return withDates(value, now, (date, reference) =>
    dayBucket(date, reference) === 'today' ? clockFormat.format(date) : dayLabel(date, reference),
  );
}

/** The day label, the Persian comma and the clock. */
export function formatFaDateTime(value: DateInput, now: DateInput = new Date()): string {
  return withDates(
    value,
    now,
    (date, reference) => `${dayLabel(date, reference)}${text.dateTimeSeparator}${clockFormat.format(date)}`,
  );
}

const MINUTE_MS = 60_000;
const HOUR_MS = 60 * MINUTE_MS;

/**
 * How long ago, in words. Minutes are tested before calendar days, so 23:50 yesterday seen at
 * 00:10 reads "20 minutes ago"; any future time reads "just now".
 */
export function formatFaRelative(value: DateInput, now: DateInput = new Date()): string {
  return withDates(value, now, (date, reference) => {
    const elapsed = reference.getTime() - date.getTime();
    const minutes = Math.floor(elapsed / MINUTE_MS);
    if (minutes < 1) return text.justNow;
    if (minutes < 60) return text.minutesAgo(toPersianDigits(minutes));
    const days = differenceInCalendarDays(reference, date);
    if (days <= 0) return text.hoursAgo(toPersianDigits(Math.floor(elapsed / HOUR_MS)));
    if (days === 1) return text.yesterday;
    if (days < 7) return text.daysAgo(toPersianDigits(days));
    return dayLabel(date, reference);
  });
}

/** A date-fns pattern over the Jalali calendar with the fa-IR locale, in Persian digits. */
export function formatFaPattern(value: DateInput, pattern: string): string {
  return withDate(value, (date) => toPersianDigits(formatJalali(date, pattern, { locale: faIR })));
}

const ISO_DAY_PATTERN = /^\d{4}-\d{2}-\d{2}$/;

/**
 * A Jalali calendar day written "yyyy-MM-dd" (for example "1403-01-15"), shown as
 * "۱۵ فروردین ۱۴۰۳"; any other text, or a day the calendar does not have, gives "".
 */
export function formatFaIsoDay(value: unknown): string {
  if (typeof value !== 'string' || !ISO_DAY_PATTERN.test(value)) return '';
  const date = parseJalali(value, 'yyyy-MM-dd', new Date());
  if (Number.isNaN(date.getTime()) || formatJalali(date, 'yyyy-MM-dd') !== value) return '';
  return formatFaPattern(date, 'd MMMM yyyy');
}

/** Whether both values fall on the same local calendar day; false when either is invalid. */
export function isSameCalendarDay(first: DateInput, second: DateInput): boolean {
  const a = toValidDate(first);
  const b = toValidDate(second);
  return a !== null && b !== null && isSameDay(a, b);
}
