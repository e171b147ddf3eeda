// The entries of one displayed Jalali month: the organisation's events first, then personal
// dates, by day. An entry whose date is missing, malformed or of another month is left out.
import type { CalendarEvent, PersonalDate } from '../contracts/calendar';
import { jalaliParts, type JalaliParts } from './jalali';

export type EntrySource = 'org' | 'own' | 'shared';

export interface MonthEntry {
  id: string;
  source: EntrySource;
  day: number;
  title: string;
  reoccur: boolean;
  isHoliday: boolean;
  isCustom: boolean;
  description: string | null;
  emoji: string | null;
  sharedBy: string | null;
  canEdit: boolean;
  canManageShares: boolean;
}

function inMonth(jalaliDate: string | null, month: Pick<JalaliParts, 'year' | 'month'>): number | null {
  const parts = jalaliParts(jalaliDate);
  return parts && parts.year === month.year && parts.month === month.month ? parts.day : null;
}

export function mergeMonthEntries(
  events: readonly CalendarEvent[],
  personal: readonly PersonalDate[],
  month: Pick<JalaliParts, 'year' | 'month'>,
  personId: string | null,
): MonthEntry[] {
  const entries: MonthEntry[] = [];
  for (const event of events) {
    const day = inMonth(event.jalaliDate, month);
    if (day === null) continue;
    entries.push({
      id: event.id,
      source: 'org',
      day,
      title: event.title,
      reoccur: event.reoccur,
      isHoliday: event.isHoliday,
      isCustom: event.isCustom,
      description: null,
      emoji: null,
      sharedBy: null,
      canEdit: false,
      canManageShares: false,
    });
  }
  for (const date of personal) {
    const day = inMonth(date.jalaliDate, month);
    if (day === null) continue;
    const own = date.ownerId === personId;
    entries.push({
      id: date.id,
      source: own ? 'own' : 'shared',
      day,
      title: date.title,
      reoccur: date.reoccur,
      isHoliday: false,
      isCustom: false,
      description: date.description,
      emoji: date.emoji,
      sharedBy: own ? null : (date.owner?.fullName ?? null),
      canEdit: own,
      canManageShares: own,
    });
  }
  // A stable sort keeps the organisation's entries before personal ones on the same day.
  return entries.sort((first, second) => first.day - second.day);
}

export interface UpcomingDay {
  jalaliDate: string;
  monthDay: string;
  titles: { title: string; isHoliday: boolean }[];
  isHoliday: boolean;
}

export const UPCOMING_DAYS_MAX = 8;

/** The year's dates from today on, grouped by day, at most eight days. */
export function upcomingDays(
  events: readonly CalendarEvent[],
  personal: readonly PersonalDate[],
  today: JalaliParts,
): UpcomingDay[] {
  const todayKey = `${String(today.month).padStart(2, '0')}-${String(today.day).padStart(2, '0')}`;
  const byDay = new Map<string, UpcomingDay>();
  const add = (jalaliDate: string | null, title: string, isHoliday: boolean) => {
    const parts = jalaliParts(jalaliDate);
    if (!parts || parts.year !== today.year) return;
    const monthDay = jalaliDate!.slice(5);
    if (monthDay < todayKey) return;
    const day = byDay.get(monthDay) ?? { jalaliDate: jalaliDate!, monthDay, titles: [], isHoliday: false };
    day.titles.push({ title, isHoliday });
    day.isHoliday ||= isHoliday;
    byDay.set(monthDay, day);
  };
  for (const event of events) add(event.jalaliDate, event.title, event.isHoliday);
  for (const date of personal) add(date.jalaliDate, date.title, false);
  return [...byDay.values()].sort((first, second) => (first.monthDay < second.monthDay ? -1 : 1)).slice(0, UPCOMING_DAYS_MAX);
}
