// The application's one store of unsaved day notes, bound to the service and the query cache.
import { loggableError } from '../api/loggable-error';
import { queryClient } from '../boot/query-client';
import { DayNoteStore } from './day-note-store';
import { DAY_NOTES_KEY, saveDayNote } from './endpoints';
import { keepSavedNote } from './use-calendar-data';

export const dayNoteStore = new DayNoteStore({
  // The cache holds the saved text before the edit leaves the pending map.
  save: async (dateKey, content) => keepSavedNote(queryClient, dateKey, await saveDayNote.request(dateKey, { content })),
  afterRun: () => void queryClient.refetchQueries({ queryKey: [DAY_NOTES_KEY] }),
  logFailure: (dateKey, error) => console.error('Failed to save day note:', dateKey, loggableError(error)),
});
