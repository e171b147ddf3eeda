// The month's lists under the grid: the organisation's own events and the calendar's occasions.
import { Pencil, Plus, Trash2 } from 'lucide-react';
import { ReadFailed, type ReadState } from '../api/read-failed';
import type { CSSProperties } from 'react';
import { toPersianDigits } from '../format/digits';
import { Button } from '../kit/button';
import { cn } from '../kit/cn';
import { Skeleton } from '../kit/skeleton';
import { calendarMessages as text } from './messages';
import './calendar.css';
import type { MonthEntry } from './month-entries';

const ROW_STAGGER_MS = 40;
const ROW_STAGGER_MAX_MS = 480;

interface ListProps {
  heading: string;
  empty: string;
  skeletonRows: number;
  loading: boolean;
  entries: MonthEntry[];
  monthName: string;
  highlighted: ReadonlySet<string>;
  onPick(entry: MonthEntry): void;
  onAdd?(): void;
  onEdit?(entry: MonthEntry): void;
  onDelete?(entry: MonthEntry): void;
}

function EntryList({ heading, empty, skeletonRows, loading, entries, monthName, highlighted, onPick, onAdd, onEdit, onDelete }: ListProps) {
  return (
    <section aria-label={heading}>
      <h3 className="sticky top-0 z-10 flex items-center justify-between bg-background/95 py-2 text-sm font-bold">
        {heading}
        {onAdd && (
          <Button size="icon" variant="ghost" className="size-7" aria-label={text.addOrgEvent} onClick={onAdd}>
            <Plus aria-hidden="true" />
          </Button>
        )}
      </h3>
      {loading ? (
        <div role="status" aria-label={text.loadingList} className="flex flex-col gap-2">
          {Array.from({ length: skeletonRows }, (_, index) => (
            <Skeleton key={index} className="h-7 w-full" />
          ))}
        </div>
      ) : entries.length === 0 ? (
        <p className="py-2 text-sm text-muted-foreground">{empty}</p>
      ) : (
        <ul className="flex flex-col gap-1">
          {entries.map((entry, index) => (
            <li
              key={entry.id}
              data-highlighted={highlighted.has(entry.id) || undefined}
              className="calendar-row-in flex items-center gap-1 rounded-md data-highlighted:bg-accent"
              style={{ animationDelay: `${Math.min(index * ROW_STAGGER_MS, ROW_STAGGER_MAX_MS)}ms` } as CSSProperties}
            >
              <button type="button" className="flex-1 px-2 py-1.5 text-start text-sm" onClick={() => onPick(entry)}>
                <span className="text-muted-foreground">
                  {toPersianDigits(entry.day)} {monthName}:{' '}
                </span>
                <span className={cn(entry.isHoliday && 'text-destructive')}>{entry.title}</span>
              </button>
              {onEdit && (
                <Button size="icon" variant="ghost" className="size-7" aria-label={text.editOrgEvent} onClick={() => onEdit(entry)}>
                  <Pencil aria-hidden="true" />
                </Button>
              )}
              {onDelete && (
                <Button size="icon" variant="ghost" className="size-7" aria-label={text.deleteOrgEvent} onClick={() => onDelete(entry)}>
                  <Trash2 aria-hidden="true" />
                </Button>
              )}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

export interface MonthListsProps {
  entries: MonthEntry[];
  loading: boolean;
  // The organisation's events, and the person's own dates, that could not be read.
  eventsFailed: ReadState | null;
  personalFailed: ReadState | null;
  monthName: string;
  highlighted: ReadonlySet<string>;
  isAdmin: boolean;
  onPick(entry: MonthEntry): void;
  onAdd(): void;
  onEdit(entry: MonthEntry): void;
  onDelete(entry: MonthEntry): void;
}

export function MonthLists({ entries, loading, eventsFailed, personalFailed, monthName, highlighted, isAdmin, onPick, onAdd, onEdit, onDelete }: MonthListsProps) {
  const org = entries.filter((entry) => entry.source === 'org');
  const shared = { loading, monthName, highlighted, onPick };
  return (
    <div className="flex flex-col gap-4">
      {personalFailed && <ReadFailed read={personalFailed} title={text.personalFailed} className="w-auto" />}
      {eventsFailed ? (
        <ReadFailed read={eventsFailed} title={text.eventsFailed} className="w-auto" />
      ) : (
        <>
          <EntryList
            {...shared}
            heading={text.orgEventsHeading}
            empty={text.noOrgEvents}
            skeletonRows={2}
            entries={org.filter((entry) => entry.isCustom)}
            {...(isAdmin ? { onAdd, onEdit, onDelete } : {})}
          />
          <EntryList {...shared} heading={text.occasionsHeading} empty={text.noOccasions} skeletonRows={5} entries={org.filter((entry) => !entry.isCustom)} />
        </>
      )}
    </div>
  );
}
