// The calendar's service records: the organisation's events (built-in occasions and its own),
// each person's personal dates and the day notes. Mirrors the test service's calendar area.
import { z } from 'zod';

const JALALI_DAY = /^\d{4}-\d{2}-\d{2}$/;
export const dayKeySchema = z.string().regex(JALALI_DAY, { error: 'a date must read yyyy-MM-dd' });

export const TITLE_MAX = 200;
const titleSchema = z.string().trim().min(1).max(TITLE_MAX);

export const calendarEventSchema = z.object({
  id: z.string(),
  jalaliDate: z.string().nullable(),
  title: z.string(),
  reoccur: z.boolean(),
  isHoliday: z.boolean(),
  isCustom: z.boolean(),
});

export const calendarEventBodySchema = z.object({
  title: titleSchema,
  isHoliday: z.boolean(),
  reoccur: z.boolean(),
  jalaliDate: dayKeySchema,
  gregorianDate: dayKeySchema,
  dateString: z.string(),
});

export const personalDateSchema = z.object({
  id: z.string(),
  jalaliDate: z.string().nullable(),
  title: z.string(),
  reoccur: z.boolean(),
  description: z.string().nullable(),
  emoji: z.string().nullable(),
  ownerId: z.string(),
  owner: z.object({ fullName: z.string().nullable() }).nullable(),
});

export const personalDateBodySchema = z.object({
  title: titleSchema,
  reoccur: z.boolean(),
  description: z.string().nullable(),
  emoji: z.string().min(1).max(32),
  jalaliDate: dayKeySchema,
  gregorianDate: dayKeySchema,
  dateString: z.string(),
});

export const dayNoteSchema = z.object({ date: z.string().nullable(), content: z.string() });
export const dayNoteRangeSchema = z.object({ from: dayKeySchema, to: dayKeySchema });
const NOTE_MAX = 200_000;
// `basedOn` is the note the edit started from ("" for none): a save over any other text is
// refused with CONFLICT, so an edit never wipes a change it has not seen. Without it the save
// replaces whatever is there.
export const dayNoteBodySchema = z.object({ content: z.string().max(NOTE_MAX), basedOn: z.string().max(NOTE_MAX).optional() });

export const calendarEventListSchema = z.object({ items: z.array(calendarEventSchema) });
export const personalDateListSchema = z.object({ items: z.array(personalDateSchema) });
export const dayNoteListSchema = z.object({ items: z.array(dayNoteSchema) });

export type CalendarEvent = z.output<typeof calendarEventSchema>;
export type CalendarEventBody = z.input<typeof calendarEventBodySchema>;
export type PersonalDate = z.output<typeof personalDateSchema>;
export type PersonalDateBody = z.input<typeof personalDateBodySchema>;
export type DayNote = z.output<typeof dayNoteSchema>;
