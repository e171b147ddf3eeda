// The note of the selected day. The editor is made anew for each day and starts from the pending
// edit, else the saved note; a refetch never resets what is being typed.
import { NotebookPen } from 'lucide-react';
import { useCallback, useRef } from 'react';
import { SimpleEditor } from '../editor/SimpleEditor';
import { dayNotePictures } from './day-note-pictures';
import { dayNoteStore } from './day-notes';
import { jalaliLongDay } from './jalali';
import { calendarMessages as text } from './messages';

function DayEditor({ dateKey, saved }: { dateKey: string; saved: string | undefined }) {
  const start = useRef(dayNoteStore.get(dateKey) ?? saved ?? '');
  const read = useRef<() => string>(() => start.current);
  const takeReader = useCallback((reader: () => string) => void (read.current = reader), []);
  return (
    <SimpleEditor
      pictures={dayNotePictures}
      initialContent={start.current}
      getContent={takeReader}
      onUpdate={() => dayNoteStore.edit(dateKey, read.current())}
    />
  );
}

export interface DayNotePaneProps {
  day: Date;
  dateKey: string;
  saved: string | undefined;
  loading: boolean;
  failed: boolean;
}

export function DayNotePane({ day, dateKey, saved, loading, failed }: DayNotePaneProps) {
  return (
    <section aria-label={text.noteHeading} className="flex h-full min-h-0 flex-col gap-3 p-4">
      <h2 className="flex items-center gap-2 font-bold">
        <NotebookPen className="size-5 text-primary" aria-hidden="true" />
        <span>{text.noteHeading}</span>
        <span className="text-sm font-normal text-muted-foreground">{jalaliLongDay(day)}</span>
      </h2>
      {failed && <p className="text-sm text-destructive">{text.notesFailed}</p>}
      <div className="min-h-0 flex-1 overflow-auto rounded-lg border">
        {/* The start value waits for the month's notes, unless there is a pending edit. */}
        {(!loading || dayNoteStore.get(dateKey) !== undefined) && <DayEditor key={dateKey} dateKey={dateKey} saved={saved} />}
      </div>
    </section>
  );
}
