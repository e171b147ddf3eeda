// The calendar page: the Jalali month grid with the month's lists beside the selected day's note,
// in two resizable panes.
import { format as formatJalali } from 'date-fns-jalali';
import { faIR } from 'date-fns-jalali/locale';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useSearchParams } from 'react-router';
import { failedRead } from '../api/read-failed';
import { htmlFragmentText } from '../rich-text/text';
import { ConfirmDialog } from '../kit/confirm-dialog';
import { ResizableHandle, ResizablePanel, ResizablePanelGroup } from '../kit/resizable';
import { useAuth } from '../session/auth-context';
import { CalendarWithHolidays, type GridEntry } from './CalendarWithHolidays';
import { dayNoteStore, useDayNoteStore } from './day-notes';
import { DayNotePane } from './DayNotePane';
import { gregorianKey, jalaliMonthRange, parseJalaliKey, partsOf } from './jalali';
import { calendarMessages as text } from './messages';
import { mergeMonthEntries, type MonthEntry } from './month-entries';
import { MonthLists } from './MonthLists';
import { OrgEventDialog } from './OrgEventDialog';
import { readPaneSizes, writePaneSizes } from './pane-sizes';
import { PersonalDateDialog } from './PersonalDateDialog';
import { useMonthNotes, useOrgEventChanges, usePersonalDateChanges, useYearEntries } from './use-calendar-data';

const PANE_WRITE_DELAY_MS = 500;
const NOTES_MIN_PX = 440;

// Leaving the page or closing the window sends what is still pending, rather than keeping it
// only in memory; while anything is pending, closing asks first.
function useNotesKeptOnLeave() {
  useEffect(() => {
    const beforeUnload = (event: BeforeUnloadEvent) => {
      if (!dayNoteStore.hasPending()) return;
      void dayNoteStore.flush();
      event.preventDefault();
    };
    const pageHide = () => void dayNoteStore.flush();
    // Edits kept by a reload are sent now.
    void dayNoteStore.flush();
    window.addEventListener('beforeunload', beforeUnload);
    window.addEventListener('pagehide', pageHide);
    return () => {
      window.removeEventListener('beforeunload', beforeUnload);
      window.removeEventListener('pagehide', pageHide);
      void dayNoteStore.flush();
    };
  }, []);
}

type Dialog =
  | { kind: 'org'; editing: MonthEntry | null }
  | { kind: 'personal'; editing: MonthEntry | null }
  | { kind: 'delete-org'; entry: MonthEntry }
  | { kind: 'delete-personal'; entry: MonthEntry }
  | null;

export default function CalendarPage() {
  const { profile } = useAuth();
  const [params] = useSearchParams();
  const dateParam = params.get('date');
  const [selected, setSelected] = useState(() => parseJalaliKey(dateParam) ?? new Date());
  const [month, setMonth] = useState(() => jalaliMonthRange(parseJalaliKey(dateParam) ?? new Date()).first);
  const [highlighted, setHighlighted] = useState<ReadonlySet<string>>(new Set());
  const [dialog, setDialog] = useState<Dialog>(null);
  useNotesKeptOnLeave();
  useDayNoteStore();

  useEffect(() => {
    const day = parseJalaliKey(dateParam);
    if (!day) return;
    setSelected(day);
    setMonth(jalaliMonthRange(day).first);
  }, [dateParam]);

  const monthParts = partsOf(month);
  const { events, personal } = useYearEntries(String(monthParts.year));
  const range = jalaliMonthRange(month);
  const notes = useMonthNotes(gregorianKey(range.first), gregorianKey(range.last));
  const orgChanges = useOrgEventChanges();
  const personalChanges = usePersonalDateChanges();
  const isAdmin = profile?.role === 'admin';

  const entries = useMemo(
    () => mergeMonthEntries(events.data?.items ?? [], personal.data?.items ?? [], monthParts, profile?.id ?? null),
    [events.data, personal.data, monthParts.year, monthParts.month, profile?.id],
  );
  const gridEntries: GridEntry[] = useMemo(
    () => entries.map((entry) => ({ day: entry.day, title: entry.title, isHoliday: entry.isHoliday, source: entry.source, emoji: entry.emoji, eventId: entry.id })),
    [entries],
  );
  const savedNotes = useMemo(() => {
    const map = new Map<string, string>();
    for (const note of notes.data?.items ?? []) if (note.date !== null) map.set(note.date, note.content);
    return map;
  }, [notes.data]);
  const daysWithNotes = new Set<string>();
  for (const [key, content] of savedNotes) if (dayNoteStore.get(key) === undefined && htmlFragmentText(content).trim() !== '') daysWithNotes.add(key);
  for (let day = new Date(range.first); day <= range.last; day.setDate(day.getDate() + 1)) {
    const pending = dayNoteStore.get(gregorianKey(day));
    if (pending !== undefined && htmlFragmentText(pending).trim() !== '') daysWithNotes.add(gregorianKey(day));
  }

  const selectDay = useCallback(
    (day: Date) => {
      setSelected(day);
      const { day: dayOfMonth } = partsOf(day);
      setHighlighted(new Set(entries.filter((entry) => entry.source === 'org' && entry.day === dayOfMonth).map((entry) => entry.id)));
    },
    [entries],
  );
  const dayOfEntry = (entry: MonthEntry) => {
    const day = new Date(range.first);
    day.setDate(day.getDate() + entry.day - 1);
    return day;
  };

  const sizes = useRef(readPaneSizes());
  const writeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (writeTimer.current && clearTimeout(writeTimer.current)), []);
  const onLayout = (layout: number[]) => {
    if (writeTimer.current) clearTimeout(writeTimer.current);
    writeTimer.current = setTimeout(() => writePaneSizes(layout), PANE_WRITE_DELAY_MS);
  };

  const selectedKey = gregorianKey(selected);
  const monthName = formatJalali(month, 'MMMM', { locale: faIR });

  return (
    <section aria-label={text.pageLabel} className="h-full min-h-0">
      <ResizablePanelGroup onLayout={onLayout}>
        <ResizablePanel defaultSize={sizes.current[0]} minSize={40}>
          <div className="flex h-full min-h-0 flex-col gap-4 overflow-auto p-4">
            <CalendarWithHolidays
              holidays={gridEntries}
              daysWithNotes={daysWithNotes}
              selected={selected}
              onSelect={selectDay}
              month={month}
              onMonthChange={(next) => setMonth(jalaliMonthRange(next).first)}
              onEmojiSelect={(day) => (setSelected(day), setDialog({ kind: 'personal', editing: null }))}
              onEmojiEdit={(day, entry) => {
                setSelected(day);
                const editing = entries.find((candidate) => candidate.id === entry.eventId && candidate.canEdit);
                if (editing) setDialog({ kind: 'personal', editing });
              }}
            />
            <MonthLists
              entries={entries}
              loading={events.isPending}
              eventsFailed={failedRead(events)}
              personalFailed={failedRead(personal)}
              monthName={monthName}
              highlighted={highlighted}
              isAdmin={isAdmin}
              onPick={(entry) => (setSelected(dayOfEntry(entry)), setHighlighted(new Set([entry.id])))}
              onAdd={() => {
                if (partsOf(selected).month !== monthParts.month || partsOf(selected).year !== monthParts.year) setSelected(range.first);
                setDialog({ kind: 'org', editing: null });
              }}
              onEdit={(entry) => (setSelected(dayOfEntry(entry)), setDialog({ kind: 'org', editing: entry }))}
              onDelete={(entry) => setDialog({ kind: 'delete-org', entry })}
            />
          </div>
        </ResizablePanel>
        <ResizableHandle withHandle />
        <ResizablePanel defaultSize={sizes.current[1]} minPixels={NOTES_MIN_PX}>
          <DayNotePane day={selected} dateKey={selectedKey} monthFailed={notes.isError} />
        </ResizablePanel>
      </ResizablePanelGroup>
      <OrgEventDialog open={dialog?.kind === 'org'} day={selected} editing={dialog?.kind === 'org' ? dialog.editing : null} onClose={() => setDialog(null)} />
      <PersonalDateDialog
        open={dialog?.kind === 'personal'}
        day={selected}
        editing={dialog?.kind === 'personal' ? dialog.editing : null}
        onClose={() => setDialog(null)}
        onDelete={(entry) => setDialog({ kind: 'delete-personal', entry })}
      />
      <ConfirmDialog
        open={dialog?.kind === 'delete-org'}
        title={text.orgDeleteTitle}
        confirmLabel={text.delete}
        cancelLabel={text.cancel}
        description={dialog?.kind === 'delete-org' ? `${text.orgDeleteText} «${dialog.entry.title}»` : ''}
        onConfirm={() => dialog?.kind === 'delete-org' && orgChanges.remove(dialog.entry.id, () => setDialog(null))}
        onClose={() => setDialog(null)}
      />
      <ConfirmDialog
        open={dialog?.kind === 'delete-personal'}
        title={text.personalDeleteTitle}
        confirmLabel={text.delete}
        cancelLabel={text.cancel}
        description={text.personalDeleteText}
        onConfirm={() => dialog?.kind === 'delete-personal' && personalChanges.remove(dialog.entry.id, () => setDialog(null))}
        onClose={() => setDialog(null)}
      />
    </section>
  );
}
