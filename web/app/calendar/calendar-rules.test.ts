// @vitest-environment node
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { CalendarEvent, PersonalDate } from '../contracts/calendar';
import { DayNoteStore } from './day-note-store';
import {
  dateForms,
  gregorianCaption,
  gregorianKey,
  jalaliKey,
  jalaliLongDay,
  jalaliMonthRange,
  parseJalaliKey,
} from './jalali';
import { mergeMonthEntries, upcomingDays } from './month-entries';
import { readPaneSizes } from './pane-sizes';

const local = (year: number, month: number, day: number) => new Date(year, month - 1, day, 15, 30);

describe('Jalali dates', () => {
  test.each([
    ['1403-01-01', '2024-03-20'],
    ['1403-07-01', '2024-09-22'],
    ['1403-12-30', '2025-03-20'],
    ['1404-01-01', '2025-03-21'],
    ['1404-07-01', '2025-09-23'],
    ['1404-12-29', '2026-03-20'],
    ['1405-01-01', '2026-03-21'],
  ])('%s is the Gregorian %s', (jalali, gregorian) => {
    const date = parseJalaliKey(jalali);
    expect(date && gregorianKey(date)).toBe(gregorian);
    const [year, month, day] = gregorian.split('-').map(Number) as [number, number, number];
    expect(jalaliKey(local(year, month, day))).toBe(jalali);
  });

  test.each([
    ['1403-12-30', true],
    ['1404-12-30', false],
    ['1404-13-01', false],
    ['1404-00-10', false],
    ['1404-7-1', false],
    ['', false],
  ])('%s names a day: %s (1403 is a leap year, 1404 is not)', (value, valid) => {
    expect(parseJalaliKey(value) !== null).toBe(valid);
  });

  test.each([
    ['Esfand 1403 has 30 days', local(2025, 3, 1), '1403-12-01', '1403-12-30'],
    ['Esfand 1404 has 29 days', local(2026, 3, 1), '1404-12-01', '1404-12-29'],
    ['Mehr has 30 days', local(2025, 10, 1), '1404-07-01', '1404-07-30'],
    ['Farvardin has 31 days', local(2025, 4, 1), '1404-01-01', '1404-01-31'],
  ])('%s', (_name, inside, first, last) => {
    const range = jalaliMonthRange(inside);
    expect([jalaliKey(range.first), jalaliKey(range.last)]).toEqual([first, last]);
  });

  test('the three forms a change sends are in Persian where they are shown', () => {
    expect(dateForms(local(2025, 3, 21))).toEqual({ jalaliDate: '1404-01-01', gregorianDate: '2025-03-21', dateString: '۱ فروردین' });
    expect(jalaliLongDay(local(2024, 9, 22))).toBe('۱ مهر ۱۴۰۳');
  });

  test.each([
    ['one month', '1404-10-11', 'January 2026'],
    ['two months', '1404-01-01', 'March - April 2025'],
    ['across a year', '1404-10-01', 'December - January / 2025 - 2026'],
  ])('the Gregorian caption over %s', (_name, start, caption) => {
    expect(gregorianCaption(parseJalaliKey(start)!)).toBe(caption);
  });
});

const event = (id: string, jalaliDate: string | null, extra: Partial<CalendarEvent> = {}): CalendarEvent => ({
  id,
  jalaliDate,
  title: id,
  reoccur: false,
  isHoliday: false,
  isCustom: true,
  ...extra,
});
const personal = (id: string, jalaliDate: string, ownerId: string, emoji: string | null = null): PersonalDate => ({
  id,
  jalaliDate,
  title: id,
  reoccur: false,
  description: null,
  emoji,
  ownerId,
  owner: { fullName: `name of ${ownerId}` },
});

describe('month entries', () => {
  test('only this month’s well-formed dates, organisation first on a day, shared dates with their owner', () => {
    const entries = mergeMonthEntries(
      [event('late', '1404-05-30'), event('previous', '1404-04-30'), event('bad', '1404-5-3'), event('none', null), event('early', '1404-05-02')],
      [personal('mine', '1404-05-02', 'me'), personal('theirs', '1404-05-10', 'other')],
      { year: 1404, month: 5 },
      'me',
    );
    expect(entries.map((entry) => [entry.id, entry.day, entry.source, entry.canEdit, entry.sharedBy])).toEqual([
      ['early', 2, 'org', false, null],
      ['mine', 2, 'own', true, null],
      ['theirs', 10, 'shared', false, 'name of other'],
      ['late', 30, 'org', false, null],
    ]);
  });

  test('the upcoming days start today, group by day and stop at eight', () => {
    const many = Array.from({ length: 12 }, (_, index) => event(`e${index}`, `1404-08-${String(index + 10).padStart(2, '0')}`));
    const days = upcomingDays(
      [event('past', '1404-08-01'), event('holiday', '1404-08-05', { isHoliday: true }), event('other year', '1405-08-06'), ...many],
      [personal('birthday', '1404-08-05', 'me')],
      { year: 1404, month: 8, day: 5 },
    );
    expect(days).toHaveLength(8);
    expect(days[0]).toMatchObject({ jalaliDate: '1404-08-05', isHoliday: true, titles: [{ title: 'holiday' }, { title: 'birthday' }] });
    expect(days.map((day) => day.monthDay).slice(1, 3)).toEqual(['08-10', '08-11']);
  });
});

describe('the day-note saver', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function saver(answer: (call: number) => Promise<void> = () => Promise.resolve()) {
    const sent: [string, string][] = [];
    const failures: string[] = [];
    let runs = 0;
    const store = new DayNoteStore({
      save: (key, content) => {
        sent.push([key, content]);
        return answer(sent.length);
      },
      read: () => Promise.resolve(''),
      isConflict: () => false,
      merge: (stored, mine) => stored + mine,
      afterRun: () => void (runs += 1),
      logFailure: (key) => failures.push(key),
    });
    return { store, sent, failures, runs: () => runs };
  }

  test('quick edits of one day make one save of the latest text, 600 ms after the last', async () => {
    const { store, sent, runs } = saver();
    store.edit('2025-03-21', '<p>a</p>');
    await vi.advanceTimersByTimeAsync(400);
    store.edit('2025-03-21', '<p>ab</p>');
    await vi.advanceTimersByTimeAsync(599);
    expect(sent).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(sent).toEqual([['2025-03-21', '<p>ab</p>']]);
    expect([store.hasPending(), runs()]).toEqual([false, 1]);
  });

  test('an edit during a slow save waits for it, so the older text never arrives last', async () => {
    let release: () => void = () => {};
    const { store, sent } = saver((call) => (call === 1 ? new Promise<void>((resolve) => (release = resolve)) : Promise.resolve()));
    store.edit('2025-03-21', 'old');
    await vi.advanceTimersByTimeAsync(600);
    store.edit('2025-03-21', 'new');
    await vi.advanceTimersByTimeAsync(600);
    // The second run has not started while the first is still sending.
    expect(sent).toEqual([['2025-03-21', 'old']]);
    expect(store.get('2025-03-21')).toBe('new');
    release();
    await vi.advanceTimersByTimeAsync(0);
    expect(sent).toEqual([
      ['2025-03-21', 'old'],
      ['2025-03-21', 'new'],
    ]);
    expect(store.hasPending()).toBe(false);
  });

  test('a failed save keeps the edit, and the next run retries it', async () => {
    const { store, sent, failures } = saver((call) => (call === 1 ? Promise.reject(new Error('down')) : Promise.resolve()));
    store.edit('2025-03-21', 'text');
    await vi.advanceTimersByTimeAsync(600);
    expect([failures, store.get('2025-03-21')]).toEqual([['2025-03-21'], 'text']);
    store.edit('2025-03-22', 'other');
    await vi.advanceTimersByTimeAsync(600);
    expect(sent.slice(1)).toEqual([
      ['2025-03-21', 'text'],
      ['2025-03-22', 'other'],
    ]);
    expect(store.hasPending()).toBe(false);
  });

  test('a flush on leaving sends at once and cancels the timer', async () => {
    const { store, sent } = saver();
    store.edit('2025-03-21', 'typed');
    await store.flush();
    expect(sent).toEqual([['2025-03-21', 'typed']]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(sent).toHaveLength(1);
  });
});

describe('the stored pane sizes', () => {
  const stored = (raw: string | null) => ({ getItem: () => raw });
  test.each([
    ['nothing stored', null, [70, 30]],
    ['a two-number array', '[55,45]', [55, 45]],
    ['three numbers', '[40,30,30]', [70, 30]],
    ['not numbers', '["a","b"]', [70, 30]],
    ['an object', '{"0":50,"1":50}', [70, 30]],
    ['broken JSON', '[55,', [70, 30]],
  ])('%s gives %j', (_name, raw, sizes) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(readPaneSizes(stored(raw as string | null))).toEqual(sizes);
    expect(log.mock.calls.length > 0).toBe(raw === '[55,');
    log.mockRestore();
  });
});
