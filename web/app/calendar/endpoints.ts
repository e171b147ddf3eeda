// The calendar's service requests (core API).
import { defineEndpoint } from '../api/endpoints';
import {
  calendarEventBodySchema,
  calendarEventListSchema,
  calendarEventSchema,
  dayNoteBodySchema,
  dayNoteListSchema,
  dayNoteRangeSchema,
  dayNoteSchema,
  personalDateBodySchema,
  personalDateListSchema,
  personalDateSchema,
} from '../contracts/calendar';

export const ORG_EVENTS_PREFIX = '/v1/calendar/events/year/';
export const PERSONAL_DATES_PREFIX = '/v1/calendar/personal-events/year/';
export const DAY_NOTES_KEY = 'day-notes';

export const listOrgEvents = defineEndpoint({
  operation: 'listCalendarEvents',
  method: 'GET',
  path: '/v1/calendar/events/year/{year}',
  answer: calendarEventListSchema,
});

export const createCalendarEvent = defineEndpoint({
  operation: 'createCalendarEvent',
  method: 'POST',
  path: '/v1/calendar/events',
  body: calendarEventBodySchema,
  answer: calendarEventSchema,
});

export const updateCalendarEvent = defineEndpoint({
  operation: 'updateCalendarEvent',
  method: 'PATCH',
  path: '/v1/calendar/events/{id}',
  body: calendarEventBodySchema,
  answer: calendarEventSchema,
});

export const deleteCalendarEvent = defineEndpoint({
  operation: 'deleteCalendarEvent',
  method: 'DELETE',
  path: '/v1/calendar/events/{id}',
});

export const listPersonalDates = defineEndpoint({
  operation: 'listPersonalCalendarEvents',
  method: 'GET',
  path: '/v1/calendar/personal-events/year/{year}',
  answer: personalDateListSchema,
});

export const createPersonalCalendarEvent = defineEndpoint({
  operation: 'createPersonalCalendarEvent',
  method: 'POST',
  path: '/v1/calendar/personal-events',
  body: personalDateBodySchema,
  answer: personalDateSchema,
});

export const updatePersonalCalendarEvent = defineEndpoint({
  operation: 'updatePersonalCalendarEvent',
  method: 'PATCH',
  path: '/v1/calendar/personal-events/{id}',
  body: personalDateBodySchema,
  answer: personalDateSchema,
});

export const deletePersonalCalendarEvent = defineEndpoint({
  operation: 'deletePersonalCalendarEvent',
  method: 'DELETE',
  path: '/v1/calendar/personal-events/{id}',
});

export const listDayNotes = defineEndpoint({
  operation: 'listDayNotes',
  method: 'GET',
  path: '/v1/day-notes',
  query: dayNoteRangeSchema,
  answer: dayNoteListSchema,
});

export const saveDayNote = defineEndpoint({
  operation: 'saveDayNote',
  method: 'PUT',
  path: '/v1/day-notes/{date}',
  body: dayNoteBodySchema,
  answer: dayNoteSchema,
});
