// The calendar's three date forms and the Jalali month arithmetic the page runs on. Local dates
// only: a day is the local calendar day, whatever the time of day of the value.
import { format as formatGregorian } from 'date-fns';
import {
  addDays,
  endOfMonth,
  format as formatJalali,
  getDate,
  getMonth,
  getYear,
  isValid,
  parse as parseJalali,
  startOfMonth,
} from 'date-fns-jalali';
import { faIR } from 'date-fns-jalali/locale';
import { toPersianDigits } from '../format/digits';

const DAY_PATTERN = /^(\d{4})-(\d{2})-(\d{2})$/;

/** The Jalali "yyyy-MM-dd" of a local date. */
export function jalaliKey(date: Date): string {
  return formatJalali(date, 'yyyy-MM-dd');
}

/** The Gregorian "yyyy-MM-dd" of a local date: the key of its day note. */
export function gregorianKey(date: Date): string {
  return formatGregorian(date, 'yyyy-MM-dd');
}

/** The Jalali day and month name in the Persian locale, e.g. "۱ فروردین". */
export function jalaliDayMonth(date: Date): string {
  return toPersianDigits(formatJalali(date, 'd MMMM', { locale: faIR }));
}

/** The Jalali day, month name and year, e.g. "۱ فروردین ۱۴۰۳". */
export function jalaliLongDay(date: Date): string {
  return toPersianDigits(formatJalali(date, 'd MMMM yyyy', { locale: faIR }));
}

export function jalaliMonthTitle(date: Date): string {
  return toPersianDigits(formatJalali(date, 'MMMM yyyy', { locale: faIR }));
}

/** The local date of a Jalali "yyyy-MM-dd", or null for anything that names no such day. */
export function parseJalaliKey(value: string | null | undefined): Date | null {
  if (!value || !DAY_PATTERN.test(value)) return null;
  const date = parseJalali(value, 'yyyy-MM-dd', new Date(2000, 0, 1, 12));
  return isValid(date) && jalaliKey(date) === value ? date : null;
}

export interface JalaliParts {
  year: number;
  month: number; // 1…12
  day: number;
}

/** Year, month and day of a Jalali "yyyy-MM-dd" as written, or null when it is malformed. */
export function jalaliParts(value: string | null | undefined): JalaliParts | null {
  const match = value ? DAY_PATTERN.exec(value) : null;
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (month < 1 || month > 12 || day < 1 || day > 31) return null;
  return { year, month, day };
}

export function partsOf(date: Date): JalaliParts {
  return { year: getYear(date), month: getMonth(date) + 1, day: getDate(date) };
}

/** The first and last local day of the Jalali month a date lies in. */
export function jalaliMonthRange(date: Date): { first: Date; last: Date } {
  return { first: startOfMonth(date), last: endOfMonth(date) };
}

/** The three date forms every calendar change sends. */
export function dateForms(date: Date): { jalaliDate: string; gregorianDate: string; dateString: string } {
  return { jalaliDate: jalaliKey(date), gregorianDate: gregorianKey(date), dateString: jalaliDayMonth(date) };
}

const GREGORIAN_MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];

/** The Gregorian months a Jalali month covers, read from its first day and the day 29 days later. */
export function gregorianCaption(monthStart: Date): string {
  const end = addDays(monthStart, 29);
  const [firstMonth, lastMonth] = [GREGORIAN_MONTHS[monthStart.getMonth()], GREGORIAN_MONTHS[end.getMonth()]];
  const [firstYear, lastYear] = [monthStart.getFullYear(), end.getFullYear()];
  if (firstYear !== lastYear) return `${firstMonth} - ${lastMonth} / ${firstYear} - ${lastYear}`;
  if (firstMonth !== lastMonth) return `${firstMonth} - ${lastMonth} ${firstYear}`;
  return `${firstMonth} ${firstYear}`;
}
