// The calendar's service side: the organisation's events (the calendar's built-in occasions of
// every year and the organisation's own, which only administrators change), each person's
// personal dates (only their owner reads and changes them) and each person's day notes, keyed by
// the Gregorian day.
import { randomUUID } from 'node:crypto';
import { z } from 'zod';
import {
  calendarEventBodySchema,
  dayKeySchema,
  dayNoteBodySchema,
  dayNoteRangeSchema,
  personalDateBodySchema,
  type CalendarEvent,
  type PersonalDate,
} from '../../../web/app/contracts/calendar.ts';
import { json, noContent, ProblemReply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import { perService } from '../area-state.ts';
import { readBody, unrestricted } from './auth.ts';
import { signedMailDownload } from './mail-attachments.ts';
import { mayReadMailAttachment, picturesKept } from './mail.ts';

// Month and day of the built-in occasions; the holidays are the official ones.
const OCCASIONS: { monthDay: string; title: string; isHoliday: boolean }[] = [
  { monthDay: '01-01', title: 'جشن نوروز', isHoliday: true },
  { monthDay: '01-02', title: 'عیدنوروز', isHoliday: true },
  { monthDay: '01-12', title: 'روز جمهوری اسلامی', isHoliday: true },
  { monthDay: '01-13', title: 'روز طبیعت', isHoliday: true },
  { monthDay: '02-25', title: 'روز بزرگداشت فردوسی', isHoliday: false },
  { monthDay: '03-14', title: 'رحلت امام خمینی', isHoliday: true },
  { monthDay: '04-10', title: 'روز صنعت و معدن', isHoliday: false },
  { monthDay: '05-08', title: 'روز بزرگداشت سهروردی', isHoliday: false },
  { monthDay: '06-31', title: 'پایان تابستان', isHoliday: false },
  { monthDay: '07-08', title: 'روز بزرگداشت مولوی', isHoliday: false },
  { monthDay: '08-13', title: 'روز دانش‌آموز', isHoliday: false },
  { monthDay: '09-30', title: 'شب یلدا', isHoliday: false },
  { monthDay: '10-05', title: 'روز ایمنی در برابر زلزله', isHoliday: false },
  { monthDay: '11-22', title: 'پیروزی انقلاب اسلامی', isHoliday: true },
  { monthDay: '12-29', title: 'روز ملی شدن صنعت نفت', isHoliday: true },
];

interface StoredEvent extends CalendarEvent {
  domain: string;
}

interface CalendarBook {
  events: StoredEvent[];
  personal: PersonalDate[];
  // person id → Gregorian day → HTML
  notes: Map<string, Map<string, string>>;
}

const bookOf = perService((): CalendarBook => ({ events: [], personal: [], notes: new Map() }));

// person id → Gregorian day → the files the note may show: those it showed before and those its
// writer could read when saving it, so that a picture outlives the mail or template it came from.
const notePicturesOf = perService(() => new Map<string, Map<string, string[]>>());

function keepNotePictures(context: RouteContext, personId: string, date: string, content: string): void {
  const all = notePicturesOf(context.state);
  const notes = all.get(personId) ?? new Map<string, string[]>();
  notes.set(date, picturesKept(context.state, content, personId, notes.get(date)));
  all.set(personId, notes);
}

const yearSchema = z.coerce.number().int().min(1300).max(1600);
const domainOf = (email: string) => email.slice(email.lastIndexOf('@') + 1).toLowerCase();

function caller(context: RouteContext) {
  const user = context.state.sessions.user(unrestricted(context).userId);
  if (!user) throw new ProblemReply('UNAUTHENTICATED');
  return { id: user.id, fullName: user.fullName, domain: domainOf(user.email), isAdmin: user.role === 'admin' };
}

function administrator(context: RouteContext) {
  const person = caller(context);
  if (!person.isAdmin) throw new ProblemReply('FORBIDDEN', { detail: 'Only administrators change the organisation’s events.' });
  return person;
}

// A yearly date shows in every year; any other only in its own.
function inYear<T extends { jalaliDate: string | null; reoccur: boolean }>(item: T, year: number): T | null {
  const date = item.jalaliDate;
  if (!date) return null;
  if (date.startsWith(`${year}-`)) return item;
  return item.reoccur ? { ...item, jalaliDate: `${year}${date.slice(4)}` } : null;
}

function yearOf(context: RouteContext): number {
  return readBody(yearSchema, context.params.year);
}

function strip<T extends object, K extends keyof T>(item: T, ...keys: K[]): Omit<T, K> {
  const copy = { ...item };
  for (const key of keys) delete copy[key];
  return copy;
}

function eventOf(context: RouteContext, domain: string): StoredEvent {
  const event = bookOf(context.state).events.find((candidate) => candidate.id === context.params.id && candidate.domain === domain);
  if (!event) throw new ProblemReply('NOT_FOUND');
  return event;
}

function ownDate(context: RouteContext, personId: string): PersonalDate {
  const date = bookOf(context.state).personal.find((candidate) => candidate.id === context.params.id);
  if (!date) throw new ProblemReply('NOT_FOUND');
  if (date.ownerId !== personId) throw new ProblemReply('FORBIDDEN', { detail: 'The date belongs to someone else.' });
  return date;
}

export const calendarArea: ServiceArea = {
  name: 'calendar',
  routes: {
    'GET /v1/calendar/events/year/{year}': (context) => {
      const { domain } = caller(context);
      const year = yearOf(context);
      const builtIn: CalendarEvent[] = OCCASIONS.map((occasion) => ({
        id: `occasion-${year}-${occasion.monthDay}`,
        jalaliDate: `${year}-${occasion.monthDay}`,
        title: occasion.title,
        reoccur: true,
        isHoliday: occasion.isHoliday,
        isCustom: false,
      }));
      const own = bookOf(context.state)
        .events.filter((event) => event.domain === domain)
        .flatMap((event) => inYear(strip(event, 'domain'), year) ?? []);
      return json({ items: [...builtIn, ...own] });
    },
    'POST /v1/calendar/events': (context) => {
      const { domain } = administrator(context);
      const body = readBody(calendarEventBodySchema, context.body);
      const event: StoredEvent = { id: randomUUID(), domain, jalaliDate: body.jalaliDate, title: body.title, reoccur: body.reoccur, isHoliday: body.isHoliday, isCustom: true };
      bookOf(context.state).events.push(event);
      return json(strip(event, 'domain'), 201);
    },
    'PATCH /v1/calendar/events/{id}': (context) => {
      const { domain } = administrator(context);
      const event = eventOf(context, domain);
      const body = readBody(calendarEventBodySchema, context.body);
      Object.assign(event, { jalaliDate: body.jalaliDate, title: body.title, reoccur: body.reoccur, isHoliday: body.isHoliday });
      return json(strip(event, 'domain'));
    },
    'DELETE /v1/calendar/events/{id}': (context) => {
      const { domain } = administrator(context);
      const book = bookOf(context.state);
      const event = eventOf(context, domain);
      book.events.splice(book.events.indexOf(event), 1);
      return noContent;
    },
    'GET /v1/calendar/personal-events/year/{year}': (context) => {
      const person = caller(context);
      const year = yearOf(context);
      const items = bookOf(context.state)
        .personal.filter((date) => date.ownerId === person.id)
        .flatMap((date) => inYear(date, year) ?? []);
      return json({ items });
    },
    'POST /v1/calendar/personal-events': (context) => {
      const person = caller(context);
      const body = readBody(personalDateBodySchema, context.body);
      const date: PersonalDate = {
        id: randomUUID(),
        jalaliDate: body.jalaliDate,
        title: body.title,
        reoccur: body.reoccur,
        description: body.description,
        emoji: body.emoji,
        ownerId: person.id,
        owner: { fullName: person.fullName },
      };
      bookOf(context.state).personal.push(date);
      return json(date, 201);
    },
    'PATCH /v1/calendar/personal-events/{id}': (context) => {
      const date = ownDate(context, caller(context).id);
      const body = readBody(personalDateBodySchema, context.body);
      Object.assign(date, { jalaliDate: body.jalaliDate, title: body.title, reoccur: body.reoccur, description: body.description, emoji: body.emoji });
      return json(date);
    },
    'DELETE /v1/calendar/personal-events/{id}': (context) => {
      const book = bookOf(context.state);
      const date = ownDate(context, caller(context).id);
      book.personal.splice(book.personal.indexOf(date), 1);
      return noContent;
    },
    'GET /v1/day-notes': (context) => {
      const person = caller(context);
      const { from, to } = readBody(dayNoteRangeSchema, Object.fromEntries(context.url.searchParams));
      const notes = bookOf(context.state).notes.get(person.id) ?? new Map<string, string>();
      const items = [...notes].filter(([date]) => date >= from && date <= to).map(([date, content]) => ({ date, content }));
      return json({ items });
    },
    'PUT /v1/day-notes/{date}': (context) => {
      const person = caller(context);
      const date = readBody(dayKeySchema, context.params.date);
      const { content, basedOn } = readBody(dayNoteBodySchema, context.body);
      const book = bookOf(context.state);
      const notes = book.notes.get(person.id) ?? new Map<string, string>();
      if (basedOn !== undefined && (notes.get(date) ?? '') !== basedOn) {
        throw new ProblemReply('CONFLICT', { detail: 'The note was changed since the edit began.' });
      }
      notes.set(date, content);
      book.notes.set(person.id, notes);
      keepNotePictures(context, person.id, date, content);
      return json({ date, content });
    },
    // A note's reader is its writer: the pictures of their notes, and any file they may read.
    'GET /v1/day-notes/pictures/{fileId}/url': (context) => {
      const person = caller(context);
      const fileId = context.params.fileId ?? '';
      const kept = [...(notePicturesOf(context.state).get(person.id)?.values() ?? [])].some((ids) => ids.includes(fileId));
      if (!kept && !mayReadMailAttachment(context.state, fileId, person.id)) throw new ProblemReply('NOT_FOUND');
      return json({ url: signedMailDownload(context.state, context.origin, fileId).url });
    },
  },
};
