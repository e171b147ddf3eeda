// The calendar's reads and changes through the query cache.
import { useMutation, useQuery, useQueryClient, type Query, type QueryClient } from '@tanstack/react-query';
import { reportChangeFailure } from '../api/report-change-failure';
import { toast } from '../kit/toast/toaster';
import type { CalendarEventBody, DayNote, PersonalDateBody } from '../contracts/calendar';
import {
  createCalendarEvent,
  createPersonalCalendarEvent,
  DAY_NOTES_KEY,
  deleteCalendarEvent,
  deletePersonalCalendarEvent,
  listDayNotes,
  listOrgEvents,
  listPersonalDates,
  ORG_EVENTS_PREFIX,
  PERSONAL_DATES_PREFIX,
  updateCalendarEvent,
  updatePersonalCalendarEvent,
} from './endpoints';
import { calendarMessages as text } from './messages';

const ORG_FRESH_MS = 300_000;
const PERSONAL_FRESH_MS = 60_000;
const CHANGE_META = { errorToast: true } as const;

function invalidateUnder(client: QueryClient, prefix: string) {
  return client.invalidateQueries({ predicate: (query) => String(query.queryKey[0]).startsWith(prefix) });
}

export function useYearEntries(year: string) {
  const events = listOrgEvents.useQuery(year || null, { staleTime: ORG_FRESH_MS, enabled: year !== '' });
  const personal = listPersonalDates.useQuery(year || null, { staleTime: PERSONAL_FRESH_MS, enabled: year !== '' });
  return { events, personal };
}

type MonthNotesKey = readonly [typeof DAY_NOTES_KEY, string, string];
type MonthNotes = Awaited<ReturnType<typeof listDayNotes.request>>;

export function useMonthNotes(from: string, to: string) {
  return useQuery({
    queryKey: [DAY_NOTES_KEY, from, to] satisfies MonthNotesKey,
    queryFn: ({ signal }) => listDayNotes.request({ from, to }, undefined, signal),
  });
}

// A saved note goes into every cached month that holds its day as soon as the service has it, so
// an editor opened before the month is read again starts from it. A read of such a month already
// on its way may predate the save and is called off (the save run reads the notes again). A month
// not read yet is left unread: a list made up here would pass for the service's.
export async function keepSavedNote(client: QueryClient, dateKey: string, note: DayNote): Promise<void> {
  const holdsDay = (query: Query) => {
    const [first, from, to] = query.queryKey as unknown as MonthNotesKey;
    return first === DAY_NOTES_KEY && from <= dateKey && dateKey <= to;
  };
  await client.cancelQueries({ predicate: holdsDay });
  client.setQueriesData<MonthNotes>({ predicate: holdsDay }, (month) =>
    month && { ...month, items: [...month.items.filter((item) => item.date !== dateKey), { ...note, date: dateKey }] },
  );
}

type Done = () => void;

export function useOrgEventChanges() {
  const client = useQueryClient();
  const create = useMutation({
    mutationFn: (body: CalendarEventBody) => createCalendarEvent.request(body),
    meta: CHANGE_META,
    onSuccess: () => invalidateUnder(client, ORG_EVENTS_PREFIX),
    onError: (error) => reportChangeFailure(error, text.orgCreateFailed),
  });
  const update = useMutation({
    mutationFn: ({ id, body }: { id: string; body: CalendarEventBody }) => updateCalendarEvent.request(id, body),
    meta: CHANGE_META,
    onSettled: () => invalidateUnder(client, ORG_EVENTS_PREFIX),
    onError: (error) => reportChangeFailure(error, text.orgUpdateFailed),
  });
  const remove = useMutation({
    mutationFn: (id: string) => deleteCalendarEvent.request(id),
    meta: CHANGE_META,
    onSettled: () => invalidateUnder(client, ORG_EVENTS_PREFIX),
    onError: (error) => reportChangeFailure(error, text.orgDeleteFailed),
  });
  return {
    saving: create.isPending || update.isPending,
    save: (id: string | null, body: CalendarEventBody, done: Done) =>
      id === null
        ? create.mutate(body, { onSuccess: () => (toast.success(text.orgCreated), done()) })
        : update.mutate({ id, body }, { onSuccess: () => (toast.success(text.orgUpdated), done()) }),
    remove: (id: string, done: Done) => remove.mutate(id, { onSuccess: () => (toast.success(text.orgDeleted), done()) }),
  };
}

export function usePersonalDateChanges() {
  const client = useQueryClient();
  const create = useMutation({
    mutationFn: (body: PersonalDateBody) => createPersonalCalendarEvent.request(body),
    meta: CHANGE_META,
    onSuccess: () => invalidateUnder(client, PERSONAL_DATES_PREFIX),
    onError: (error) => reportChangeFailure(error, text.personalCreateFailed),
  });
  const update = useMutation({
    mutationFn: ({ id, body }: { id: string; body: PersonalDateBody }) => updatePersonalCalendarEvent.request(id, body),
    meta: CHANGE_META,
    onSettled: () => invalidateUnder(client, PERSONAL_DATES_PREFIX),
    onError: (error) => reportChangeFailure(error, text.personalUpdateFailed),
  });
  const remove = useMutation({
    mutationFn: (id: string) => deletePersonalCalendarEvent.request(id),
    meta: CHANGE_META,
    onSettled: () => invalidateUnder(client, PERSONAL_DATES_PREFIX),
    onError: (error) => reportChangeFailure(error, text.personalDeleteFailed),
  });
  return {
    saving: create.isPending || update.isPending,
    save: (id: string | null, body: PersonalDateBody, done: Done) =>
      id === null
        ? create.mutate(body, { onSuccess: () => (toast.success(text.personalCreated), done()) })
        : update.mutate({ id, body }, { onSuccess: () => (toast.success(text.personalUpdated), done()) }),
    remove: (id: string, done: Done) => remove.mutate(id, { onSuccess: () => (toast.success(text.personalDeleted), done()) }),
  };
}
