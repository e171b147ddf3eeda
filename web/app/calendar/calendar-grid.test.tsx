import '../kit/test-environment';
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, test } from 'vitest';
import { CalendarWithHolidays, type GridEntry } from './CalendarWithHolidays';
import { gregorianKey, parseJalaliKey } from './jalali';
import { PERSONAL_EMOJI } from './messages';

afterEach(cleanup);

function grid(monthKey: string, holidays: GridEntry[] = [], notes: string[] = []) {
  const month = parseJalaliKey(monthKey)!;
  render(
    <CalendarWithHolidays holidays={holidays} daysWithNotes={new Set(notes)} selected={month} onSelect={() => {}} month={month} onMonthChange={() => {}} />,
  );
  const headers = Array.from(document.querySelectorAll('thead th'), (cell) => cell.textContent);
  const weeks = Array.from(document.querySelectorAll('tbody tr'), (row) => Array.from(row.querySelectorAll('[data-day-key]'), (cell) => cell.getAttribute('data-day-key')));
  return { headers, weeks };
}

describe('the Jalali month grid', () => {
  test.each([
    // 1 Farvardin 1403 is a Wednesday: four days of Esfand 1402 come first.
    ['1403-01-01', '2024-03-16', '2024-03-20'],
    // 1 Farvardin 1404 is a Friday.
    ['1404-01-01', '2025-03-15', '2025-03-21'],
    // 1 Mehr 1404 is a Tuesday.
    ['1404-07-01', '2025-09-20', '2025-09-23'],
  ])('%s: the weeks start on Saturday %s and the month on %s', (month, firstCell, firstDay) => {
    const { headers, weeks } = grid(month);
    expect(headers[0]).toBe('ش');
    expect(headers[6]).toBe('ج');
    expect(weeks[0]![0]).toBe(firstCell);
    expect(weeks.flat()).toContain(firstDay);
  });

  test.each([
    ['1403-12-01', '2025-03-20'],
    ['1404-12-01', '2026-03-20'],
  ])('the last day of Esfand of %s is %s (1403 has a 30th, 1404 ends on the 29th)', (month, lastDay) => {
    const { weeks } = grid(month);
    const inMonth = Array.from(document.querySelectorAll('td:not([data-outside]) [data-day-key]'), (cell) => cell.getAttribute('data-day-key'));
    expect(inMonth.at(-1)).toBe(lastDay);
    expect(weeks.flat().length % 7).toBe(0);
  });

  test('day numbers are Persian, the Gregorian day Latin; entries mark only the shown month', () => {
    const holiday: GridEntry = { day: 30, title: 'occasion', isHoliday: true, source: 'org', emoji: null, eventId: 'e1' };
    // Mordad 1404 shows the last days of Tir (which has 31) before its first day.
    grid('1404-05-01', [holiday], [gregorianKey(parseJalaliKey('1404-05-02')!)]);
    const first = document.querySelector(`[data-day-key="${gregorianKey(parseJalaliKey('1404-05-01')!)}"]`)!;
    expect(first.textContent).toBe('۱23');
    const holidays = Array.from(document.querySelectorAll('[data-holiday]'), (cell) => cell.getAttribute('data-day-key'));
    expect(holidays).toEqual([gregorianKey(parseJalaliKey('1404-05-30')!)]);
    expect(document.querySelectorAll('[data-note-dot]')).toHaveLength(1);
  });

  test('the personal-date emoji are the 102 of the grid, the joined ones with their joiners', () => {
    expect(PERSONAL_EMOJI).toHaveLength(102);
    expect(new Set(PERSONAL_EMOJI).size).toBe(102);
    expect(PERSONAL_EMOJI.filter((emoji) => emoji.includes('\u200d'))).toEqual(['👨\u200d👩\u200d👧', '🧑\u200d🍼', '❤️\u200d🩹']);
  });
});
