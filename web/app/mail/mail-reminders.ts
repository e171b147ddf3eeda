// Reminder times and the checks a reminder passes before it is sent. Times are local clock
// times: "tomorrow" is the same clock reading one calendar day on, across a clock change too.
import { addDays, addHours, getDay } from 'date-fns';
import { NOTIFY_BEFORE_MAX_MINUTES, type RemindRepeat } from './mail-contracts';
import { reminderMessages as text } from './messages';

export const REMINDER_PRESETS = ['later_today', 'tomorrow', 'this_weekend', 'next_week'] as const;
export type ReminderPreset = (typeof REMINDER_PRESETS)[number];

const SATURDAY = 6;

export function presetTime(preset: string, now: Date): Date | null {
  switch (preset) {
    case 'later_today':
      return addHours(now, 4);
    case 'tomorrow':
      return addDays(now, 1);
    case 'this_weekend': {
      const ahead = (SATURDAY - getDay(now) + 7) % 7 || 7;
      return addDays(now, ahead);
    }
    case 'next_week':
      return addDays(now, 7);
    default:
      return null;
  }
}

export interface ReminderInput {
  messageId: string | null;
  preset: string | null;
  // The picked calendar day (its local midnight) and the typed "HH:mm".
  day: Date | null;
  time: string;
  repeat: RemindRepeat;
  advance: string;
}

export interface ReminderRequest {
  remindAt: string;
  remindRepeat: RemindRepeat;
  notifyBeforeMinutes: number;
  timezone: string;
}

export type ReminderCheck = { ok: true; request: ReminderRequest } | { ok: false; error: string };

const TIME_PATTERN = /^(\d{1,2}):(\d{1,2})$/;
const WHOLE_PATTERN = /^\d+$/;

function pickedTime(day: Date | null, time: string): Date | string {
  if (!day) return text.dayRequired;
  if (!time.trim()) return text.timeRequired;
  const match = TIME_PATTERN.exec(time.trim());
  const hour = Number(match?.[1]);
  const minute = Number(match?.[2]);
  if (!match || hour > 23 || minute > 59) return text.timeInvalid;
  const at = new Date(day);
  at.setHours(hour, minute, 0, 0);
  return at;
}

export function checkReminder(input: ReminderInput, now: Date, timezone: string): ReminderCheck {
  if (!input.messageId) return { ok: false, error: text.noMessage };
  const at = input.preset ? (presetTime(input.preset, now) ?? text.invalidPreset) : pickedTime(input.day, input.time);
  if (typeof at === 'string') return { ok: false, error: at };
  const advance = input.advance.trim();
  const minutes = Number(advance);
  if (!WHOLE_PATTERN.test(advance) || minutes > NOTIFY_BEFORE_MAX_MINUTES) return { ok: false, error: text.advanceInvalid };
  if (at.getTime() - minutes * 60_000 < now.getTime()) return { ok: false, error: text.advanceInPast };
  return { ok: true, request: { remindAt: at.toISOString(), remindRepeat: input.repeat, notifyBeforeMinutes: minutes, timezone } };
}

export function browserTimeZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC';
}
