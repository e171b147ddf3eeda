// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { formatFaPattern } from '../format/dates';
import { checkReminder, presetTime, type ReminderInput } from './mail-reminders';
import { reminderMessages as text } from './messages';

// Friday 11 December 2026 is 20 Azar 1405 on the Jalali calendar.
const friday1800 = new Date(2026, 11, 11, 18, 0);
const saturday0930 = new Date(2026, 11, 12, 9, 30);

describe('reminder presets on the Jalali calendar', () => {
  it.each([
    ['tomorrow', friday1800, 'شنبه ۲۱ آذر ۱۴۰۵ ۱۸:۰۰'],
    ['this_weekend', friday1800, 'شنبه ۲۱ آذر ۱۴۰۵ ۱۸:۰۰'],
    ['this_weekend', saturday0930, 'شنبه ۲۸ آذر ۱۴۰۵ ۰۹:۳۰'],
    ['next_week', saturday0930, 'شنبه ۲۸ آذر ۱۴۰۵ ۰۹:۳۰'],
    ['later_today', friday1800, 'جمعه ۲۰ آذر ۱۴۰۵ ۲۲:۰۰'],
    ['later_today', new Date(2026, 11, 11, 22, 15), 'شنبه ۲۱ آذر ۱۴۰۵ ۰۲:۱۵'],
  ])('%s from %s', (preset, now, shown) => {
    expect(formatFaPattern(presetTime(preset, now), 'EEEE d MMMM yyyy HH:mm')).toBe(shown);
  });

  it('knows no other preset', () => {
    expect(presetTime('someday', friday1800)).toBeNull();
  });
});

describe('checking a reminder', () => {
  const base: ReminderInput = { messageId: 'm-1', preset: null, day: new Date(2026, 11, 12), time: '08:05', repeat: null, advance: '0' };
  const check = (change: Partial<ReminderInput>, now = friday1800) => checkReminder({ ...base, ...change }, now, 'Asia/Tehran');

  it('sends a picked day at the typed clock time, in UTC, with the browser zone', () => {
    expect(check({ repeat: 'daily', advance: '30' })).toEqual({
      ok: true,
      request: { remindAt: new Date(2026, 11, 12, 8, 5).toISOString(), remindRepeat: 'daily', notifyBeforeMinutes: 30, timezone: 'Asia/Tehran' },
    });
  });

  it('takes a preset over any picked day', () => {
    const result = check({ preset: 'tomorrow', day: null, time: '' });
    expect(result.ok && result.request.remindAt).toBe(new Date(2026, 11, 12, 18, 0).toISOString());
  });

  it.each([
    ['no message', { messageId: null }, text.noMessage],
    ['an unknown preset', { preset: 'someday' }, text.invalidPreset],
    ['no day', { day: null }, text.dayRequired],
    ['no time', { time: '  ' }, text.timeRequired],
    ['hour 24', { time: '24:00' }, text.timeInvalid],
    ['minute 60', { time: '10:60' }, text.timeInvalid],
    ['no colon', { time: '1005' }, text.timeInvalid],
    ['a blank advance', { advance: '' }, text.advanceInvalid],
    ['an advance of 4321', { advance: '4321', day: new Date(2027, 0, 30) }, text.advanceInvalid],
    ['a fractional advance', { advance: '1.5' }, text.advanceInvalid],
    ['a negative advance', { advance: '-1' }, text.advanceInvalid],
    ['a notice time in the past', { advance: '900' }, text.advanceInPast],
    ['a time in the past', { day: new Date(2026, 11, 11), time: '17:59' }, text.advanceInPast],
  ])('refuses %s', (_, change, error) => {
    expect(check(change)).toEqual({ ok: false, error });
  });

  it('accepts the longest advance', () => {
    expect(check({ advance: '4320', day: new Date(2026, 11, 30) }).ok).toBe(true);
  });
});
