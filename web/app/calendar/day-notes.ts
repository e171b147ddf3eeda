// The application's one store of unsaved day notes, bound to the service and the query cache.
import { loggableError } from '../api/loggable-error';
import { queryClient } from '../boot/query-client';
import { DayNoteStore } from './day-note-store';
import { DAY_NOTES_KEY, saveDayNote } from './endpoints';

export const dayNoteStore = new DayNoteStore({
  save: (dateKey, content) => saveDayNote.request(dateKey, { content }),
  afterRun: () => void queryClient.refetchQueries({ queryKey: [DAY_NOTES_KEY] }),
  logFailure: (dateKey, error) => console.error('Failed to save day note:', dateKey, loggableError(error)),
});
