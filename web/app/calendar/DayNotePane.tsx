// The note of the selected day. The editor is made anew for each day and starts from the pending
// edit, else the day's note as the service holds it; a refetch never resets what is being typed,
// and a change made elsewhere shows once nothing of this page's is pending.
import { NotebookPen } from 'lucide-react';
import { useCallback, useRef } from 'react';
import { SimpleEditor } from '../editor/SimpleEditor';
import { dayNotePictures } from './day-note-pictures';
import { dayNoteStore, useDayNote, useDayNoteStore } from './day-notes';
import { jalaliLongDay } from './jalali';
import { calendarMessages as text } from './messages';

function DayEditor({ dateKey, start, revision }: { dateKey: string; start: string; revision: number }) {
  const read = useRef<() => string>(() => start);
  const takeReader = useCallback((reader: () => string) => void (read.current = reader), []);
  return (
    <SimpleEditor
      pictures={dayNotePictures}
      initialContent={start}
      getContent={takeReader}
      onUpdate={() => dayNoteStore.edit(dateKey, read.current(), revision)}
    />
  );
}

export interface DayNotePaneProps {
  day: Date;
  dateKey: string;
  // The displayed month's notes could not be read.
  monthFailed: boolean;
}

export function DayNotePane({ day, dateKey, monthFailed }: DayNotePaneProps) {
  useDayNoteStore();
  const note = useDayNote(dateKey);
  const start = dayNoteStore.startText(dateKey);
  const revision = dayNoteStore.revision(dateKey);
  // Unread, the editor still works and starts from nothing: its save builds on nothing, so the
  // service refuses it over a note that is there and both texts are kept.
  const failed = note.isError && start === undefined;
  return (
    <section aria-label={text.noteHeading} className="flex h-full min-h-0 flex-col gap-3 p-4">
      <h2 className="flex items-center gap-2 font-bold">
        <NotebookPen className="size-5 text-primary" aria-hidden="true" />
        <span>{text.noteHeading}</span>
        <span className="text-sm font-normal text-muted-foreground">{jalaliLongDay(day)}</span>
      </h2>
      {(monthFailed || failed) && <p className="text-sm text-destructive">{text.notesFailed}</p>}
      <div className="min-h-0 flex-1 overflow-auto rounded-lg border">
        {(start !== undefined || failed) && <DayEditor key={`${dateKey}:${revision}`} dateKey={dateKey} start={start ?? ''} revision={revision} />}
      </div>
    </section>
  );
}
