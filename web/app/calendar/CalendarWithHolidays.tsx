// The Jalali month grid: right to left, Persian numerals, weeks from Saturday. Each cell shows the
// Jalali and the Gregorian day number, the holiday colour, the note dot and the personal dates.
import { DayPicker } from '@daypicker/persian';
import type { DayButtonProps, MonthCaptionProps } from '@daypicker/react';
import { addMonths } from 'date-fns-jalali';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { createContext, useContext, useMemo, type ReactNode } from 'react';
import { EmojiRenderer } from '../emoji/EmojiRenderer';
import { WEEK_STARTS_ON } from '../format/dates';
import { toPersianDigits } from '../format/digits';
import { cn } from '../kit/cn';
import { Tooltip, TooltipContent, TooltipTrigger } from '../kit/tooltip';
import { gregorianCaption, gregorianKey, jalaliMonthTitle, partsOf } from './jalali';
import { calendarMessages as text } from './messages';
import type { EntrySource } from './month-entries';

export interface GridEntry {
  day: number;
  title: string;
  isHoliday: boolean;
  source: EntrySource;
  emoji: string | null;
  eventId: string;
}

export interface CalendarWithHolidaysProps {
  holidays: readonly GridEntry[];
  daysWithNotes: ReadonlySet<string>;
  onEmojiSelect?: (date: Date) => void;
  onEmojiEdit?: (date: Date, entry: GridEntry) => void;
  selected: Date;
  onSelect: (date: Date) => void;
  month: Date;
  onMonthChange: (month: Date) => void;
  showOutsideDays?: boolean;
}

interface GridData {
  byDay: Map<number, GridEntry[]>;
  daysWithNotes: ReadonlySet<string>;
  onEmojiSelect?: (date: Date) => void;
  onEmojiEdit?: (date: Date, entry: GridEntry) => void;
  onMonthChange: (month: Date) => void;
  month: Date;
}

const GridContext = createContext<GridData | null>(null);

function useGrid(): GridData {
  const data = useContext(GridContext);
  if (!data) throw new Error('The grid cell is outside its calendar.');
  return data;
}

function DayCell({ day, modifiers, className, ...buttonProps }: DayButtonProps) {
  const grid = useGrid();
  const date = day.date;
  // Days shown from the neighbouring months carry no entries.
  const entries = day.outside ? [] : (grid.byDay.get(partsOf(date).day) ?? []);
  const holiday = entries.some((entry) => entry.source === 'org' && entry.isHoliday);
  const withEmoji = entries.filter((entry) => entry.source !== 'org' && entry.emoji);
  const personal = entries.filter((entry) => entry.source !== 'org');
  const hasNote = grid.daysWithNotes.has(gregorianKey(date));
  const selected = modifiers.selected === true;
  return (
    <div className="group/cell relative h-16 w-full">
      <button
        type="button"
        {...buttonProps}
        data-day-key={gregorianKey(date)}
        data-holiday={holiday || undefined}
        className={cn(
          'flex size-full flex-col items-center justify-start gap-0.5 rounded-md pt-1.5 transition-colors hover:bg-accent',
          holiday && !selected && 'font-bold text-destructive',
          modifiers.today && 'ring-2 ring-primary/60 ring-inset',
          selected && 'bg-primary text-primary-foreground hover:bg-primary/90',
          day.outside && 'opacity-40',
          className,
        )}
      >
        <span className="text-lg leading-none">{toPersianDigits(partsOf(date).day)}</span>
        <span className="en-font text-[10px] leading-none opacity-50">{date.getDate()}</span>
      </button>
      {hasNote && (
        <span
          data-note-dot
          aria-label={text.noteDot}
          className={cn('pointer-events-none absolute top-1 left-1 size-1.5 rounded-full', selected ? 'bg-primary-foreground' : 'bg-destructive')}
        />
      )}
      {withEmoji.length > 0 ? (
        <div className="absolute inset-x-0 bottom-0.5 flex justify-center gap-0.5">
          {withEmoji.map((entry) => (
            <Tooltip key={entry.eventId} delayDuration={0}>
              <TooltipTrigger asChild>
                <button type="button" aria-label={entry.title} className="leading-none" onClick={() => grid.onEmojiEdit?.(date, entry)}>
                  <EmojiRenderer emoji={entry.emoji!} size={18} decorative />
                </button>
              </TooltipTrigger>
              <TooltipContent>{entry.title}</TooltipContent>
            </Tooltip>
          ))}
        </div>
      ) : (
        <>
          {personal.length > 0 && (
            <span
              data-personal-dot={personal.some((entry) => entry.source === 'own') ? 'own' : 'shared'}
              className={cn(
                'pointer-events-none absolute bottom-1 left-1 size-1.5 rounded-full',
                selected ? 'bg-primary-foreground' : personal.some((entry) => entry.source === 'own') ? 'bg-primary' : 'bg-sky-500',
              )}
            />
          )}
          {!day.outside && (
            <button
              type="button"
              aria-label={text.addPersonalDate}
              className="absolute bottom-0.5 left-1/2 hidden -translate-x-1/2 text-xs leading-none group-hover/cell:block"
              onClick={() => grid.onEmojiSelect?.(date)}
            >
              ❤️
            </button>
          )}
        </>
      )}
    </div>
  );
}

function Caption({ calendarMonth }: MonthCaptionProps) {
  const grid = useGrid();
  const start = calendarMonth.date;
  return (
    <div className="flex items-center justify-between gap-2 px-1 pb-3">
      <button type="button" aria-label={text.previousMonth} className="rounded-md p-1.5 hover:bg-accent" onClick={() => grid.onMonthChange(addMonths(start, -1))}>
        <ChevronRight className="size-5" aria-hidden="true" />
      </button>
      <div className="text-center">
        <div className="font-bold" aria-live="polite">
          {jalaliMonthTitle(start)}
        </div>
        <div dir="ltr" className="en-font text-xs text-muted-foreground">
          {gregorianCaption(start)}
        </div>
      </div>
      <button type="button" aria-label={text.nextMonth} className="rounded-md p-1.5 hover:bg-accent" onClick={() => grid.onMonthChange(addMonths(start, 1))}>
        <ChevronLeft className="size-5" aria-hidden="true" />
      </button>
    </div>
  );
}

export function CalendarWithHolidays({
  holidays,
  daysWithNotes,
  onEmojiSelect,
  onEmojiEdit,
  selected,
  onSelect,
  month,
  onMonthChange,
  showOutsideDays = true,
}: CalendarWithHolidaysProps): ReactNode {
  const byDay = useMemo(() => {
    const map = new Map<number, GridEntry[]>();
    for (const entry of holidays) map.set(entry.day, [...(map.get(entry.day) ?? []), entry]);
    return map;
  }, [holidays]);
  const data = useMemo(
    () => ({ byDay, daysWithNotes, onEmojiSelect, onEmojiEdit, onMonthChange, month }),
    [byDay, daysWithNotes, onEmojiSelect, onEmojiEdit, onMonthChange, month],
  );
  return (
    <GridContext.Provider value={data}>
      <DayPicker
        mode="single"
        required
        selected={selected}
        onSelect={(date: Date | undefined) => date && onSelect(date)}
        month={month}
        onMonthChange={onMonthChange}
        showOutsideDays={showOutsideDays}
        weekStartsOn={WEEK_STARTS_ON}
        hideNavigation
        components={{ DayButton: DayCell, MonthCaption: Caption }}
        classNames={{
          root: 'w-full',
          months: 'w-full',
          month: 'w-full',
          month_grid: 'w-full border-collapse',
          weekdays: 'flex',
          weekday: 'flex-1 pb-2 text-center text-xs font-normal text-muted-foreground',
          week: 'flex w-full',
          day: 'flex-1 p-0.5',
        }}
      />
    </GridContext.Provider>
  );
}
