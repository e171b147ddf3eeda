// The application's one store of unsaved day notes, bound to the service and the query cache.
import { useQuery } from '@tanstack/react-query';
import { useEffect, useSyncExternalStore } from 'react';
import { apiErrorStatus } from '../api/api-errors';
import { loggableError } from '../api/loggable-error';
import { queryClient } from '../boot/query-client';
import { z } from 'zod';
import { dayKeySchema, dayNoteBodySchema } from '../contracts/calendar';
import { toast } from '../kit/toast/toaster';
import { readStoredSession, sessionStorageKey } from '../session/session-store';
import { DayNoteStore } from './day-note-store';
import { DAY_NOTES_KEY, listDayNotes, saveDayNote } from './endpoints';
import { calendarMessages as text } from './messages';
import { mergeDayNotes } from './note-merge';
import { keepSavedNote } from './use-calendar-data';

const CONFLICT_STATUS = 409;

type NoteList = Awaited<ReturnType<typeof listDayNotes.request>>;
const noteIn = (list: NoteList, dateKey: string) => list.items.find((item) => item.date === dateKey)?.content ?? '';
const readDay = (dateKey: string, signal?: AbortSignal) => listDayNotes.request({ from: dateKey, to: dateKey }, undefined, signal);

export const dayNoteStore = new DayNoteStore({
  // The cache holds the saved text before the edit leaves the pending map.
  save: async (dateKey, content, basedOn) => keepSavedNote(queryClient, dateKey, await saveDayNote.request(dateKey, { content, basedOn })),
  read: async (dateKey) => noteIn(await readDay(dateKey), dateKey),
  isConflict: (error) => apiErrorStatus(error) === CONFLICT_STATUS,
  merge: mergeDayNotes,
  onMerged: () => toast.warning(text.noteChangedElsewhere),
  afterRun: () => void queryClient.refetchQueries({ queryKey: [DAY_NOTES_KEY] }),
  logFailure: (dateKey, error) => console.error('Failed to save day note:', dateKey, loggableError(error)),
});

// Edits not yet saved when the page goes away (a reload within the save delay, a save refused at
// that moment) are kept for this tab and this person, and sent when the calendar opens again.
export const UNSAVED_NOTES_KEY = 'calendar-unsaved-notes';
const unsavedSchema = z.object({
  owner: z.string(),
  notes: z.array(z.object({ date: dayKeySchema, content: dayNoteBodySchema.shape.content, basedOn: dayNoteBodySchema.shape.content })),
});

function owner(): string | null {
  const userId = readStoredSession()?.user?.id;
  return userId ? `${sessionStorageKey()}:${userId}` : null;
}

function keepUnsaved(): void {
  try {
    const notes = dayNoteStore.unsaved();
    const who = owner();
    if (notes.length === 0 || who === null) sessionStorage.removeItem(UNSAVED_NOTES_KEY);
    else sessionStorage.setItem(UNSAVED_NOTES_KEY, JSON.stringify({ owner: who, notes }));
  } catch {
    // A blocked storage keeps them in memory only.
  }
}

function takeUnsaved(): void {
  try {
    const raw = sessionStorage.getItem(UNSAVED_NOTES_KEY);
    sessionStorage.removeItem(UNSAVED_NOTES_KEY);
    const kept = raw === null ? null : unsavedSchema.safeParse(JSON.parse(raw));
    if (kept?.success && kept.data.owner === owner()) dayNoteStore.restore(kept.data.notes);
  } catch {
    // Unreadable: dropped.
  }
}

takeUnsaved();
window.addEventListener('pagehide', keepUnsaved);

/** Re-renders on every change of the store. */
export function useDayNoteStore(): number {
  return useSyncExternalStore(
    (listener) => dayNoteStore.subscribe(listener),
    () => dayNoteStore.snapshot(),
  );
}

// The selected day's note, read whenever the day is opened and the window comes back to the front,
// apart from the displayed month's list: the pane's day may lie in another month, and that list
// may have failed. Its answer becomes the base of the day's next save.
export function useDayNote(dateKey: string) {
  const note = useQuery({
    queryKey: [DAY_NOTES_KEY, dateKey, dateKey],
    queryFn: async ({ signal }) => {
      const readAt = dayNoteStore.clock();
      const answer = await readDay(dateKey, signal);
      dayNoteStore.seen(dateKey, noteIn(answer, dateKey), readAt);
      return answer;
    },
    staleTime: 0,
  });
  const { refetch } = note;
  useEffect(() => {
    const again = () => {
      if (document.visibilityState === 'visible') void refetch();
    };
    window.addEventListener('focus', again);
    document.addEventListener('visibilitychange', again);
    return () => {
      window.removeEventListener('focus', again);
      document.removeEventListener('visibilitychange', again);
    };
  }, [refetch]);
  return note;
}
