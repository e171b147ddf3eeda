// The filter button and its popover: it edits a copy of the filters, written back on apply.
import { IconFilter } from '@tabler/icons-react';
import { format, parse } from 'date-fns';
import { useState } from 'react';
import { formatFaDate } from '../format/dates';
import { toPersianDigits } from '../format/digits';
import { Badge } from '../kit/badge';
import { Button } from '../kit/button';
import { cn } from '../kit/cn';
import { Popover, PopoverContent, PopoverTrigger } from '../kit/popover';
import { usePeopleDirectory } from '../people/people-directory';
import { userOption, type PickerOption } from '../people/picker-options';
import { UserGroupSelector } from '../people/UserGroupSelector';
import { CalendarJalaliLazy as CalendarJalali } from './CalendarJalaliLazy';
import { activeFilterCount, clearedFilters, type MailFilters } from './mail-filters';
import type { MailListItem } from './mail-contracts';
import { filterMessages as text } from './messages';

const DAY_FORMAT = 'yyyy-MM-dd';
const dayOf = (value: string | null) => (value ? parse(value, DAY_FORMAT, new Date()) : undefined);

function TriState({ label, value, onChange, whenTrue, whenFalse }: { label: string; value: boolean | null; onChange: (value: boolean | null) => void; whenTrue: string; whenFalse: string }) {
  const choices: [boolean | null, string][] = [
    [null, text.all],
    [true, whenTrue],
    [false, whenFalse],
  ];
  return (
    <div className="flex flex-col gap-1" role="group" aria-label={label}>
      <span className="text-sm font-medium">{label}</span>
      <div className="flex gap-1">
        {choices.map(([choice, name]) => (
          <Button key={name} type="button" size="sm" variant={value === choice ? 'default' : 'outline'} aria-pressed={value === choice} onClick={() => onChange(choice)}>
            {name}
          </Button>
        ))}
      </div>
    </div>
  );
}

export interface MailFilterPopoverProps {
  filters: MailFilters;
  onApply: (filters: MailFilters) => void;
  loadedMessages: MailListItem[];
}

export function MailFilterPopover({ filters, onApply, loadedMessages }: MailFilterPopoverProps) {
  const [open, setOpen] = useState(false);
  const [draft, setDraft] = useState(filters);
  const directory = usePeopleDirectory();
  const users = directory.users.map(userOption);
  const pick = (ids: string[]) => users.filter((user) => ids.includes(user.id));
  const tags = [...new Map(loadedMessages.flatMap((message) => message.tags).map((tag) => [tag.id, tag])).values()];
  const count = activeFilterCount(filters);
  const change = (patch: Partial<MailFilters>) => setDraft((current) => ({ ...current, ...patch }));

  return (
    <Popover
      open={open}
      onOpenChange={(next) => {
        if (next) setDraft(filters);
        setOpen(next);
      }}
    >
      <PopoverTrigger asChild>
        <Button type="button" variant="outline" size="icon" aria-label={text.title} className="relative">
          <IconFilter aria-hidden="true" />
          {count > 0 && (
            <span data-testid="filter-count" className="absolute -top-1 -end-1 rounded-full bg-primary px-1 text-[10px] text-primary-foreground">
              {toPersianDigits(count)}
            </span>
          )}
        </Button>
      </PopoverTrigger>
      <PopoverContent align="end" className="flex max-h-(--radix-popover-content-available-height) w-80 flex-col gap-3 overflow-y-auto" dir="rtl">
        <div className="flex items-center justify-between">
          <span className="font-bold">{text.title}</span>
          <Badge variant="secondary">{toPersianDigits(activeFilterCount(draft)) + text.activeSuffix}</Badge>
        </div>
        {(['dateFrom', 'dateTo'] as const).map((bound) => (
          <div key={bound} className="flex flex-col gap-1">
            <span className="text-sm font-medium">{bound === 'dateFrom' ? text.dateFrom : text.dateTo}</span>
            <Popover>
              <PopoverTrigger asChild>
                <Button type="button" variant="outline" size="sm" data-testid={`filter-${bound}`}>
                  {draft[bound] ? formatFaDate(dayOf(draft[bound])) : text.chooseDate}
                </Button>
              </PopoverTrigger>
              <PopoverContent className="w-auto p-0">
                <CalendarJalali mode="single" selected={dayOf(draft[bound])} onSelect={(day) => change({ [bound]: day ? format(day, DAY_FORMAT) : null })} />
              </PopoverContent>
            </Popover>
          </div>
        ))}
        {(draft.dateFrom || draft.dateTo) && (
          <Button type="button" variant="ghost" size="sm" onClick={() => change({ dateFrom: null, dateTo: null })}>
            {text.clearDate}
          </Button>
        )}
        <div className="flex flex-col gap-1">
          <span className="text-sm font-medium">{text.sender}</span>
          <UserGroupSelector multiple users={users} groups={[]} placeholder={text.senderPlaceholder} value={pick(draft.senderIds)} failed={directory.failed} onChange={(chosen: PickerOption[]) => change({ senderIds: chosen.map((option) => option.id) })} />
          <span className="text-sm font-medium">{text.recipient}</span>
          <UserGroupSelector multiple users={users} groups={[]} placeholder={text.recipientPlaceholder} value={pick(draft.recipientIds)} failed={directory.failed} onChange={(chosen: PickerOption[]) => change({ recipientIds: chosen.map((option) => option.id) })} />
          {(draft.senderIds.length > 0 || draft.recipientIds.length > 0) && (
            <Button type="button" variant="ghost" size="sm" onClick={() => change({ senderIds: [], recipientIds: [] })}>
              {text.clearPeople}
            </Button>
          )}
        </div>
        <div className="flex flex-col gap-1">
          <span className="text-sm font-medium">{text.tags}</span>
          {tags.length === 0 ? (
            <span className="text-sm text-muted-foreground">{text.noTags}</span>
          ) : (
            <div className="flex flex-wrap gap-1">
              {tags.map((tag) => {
                const chosen = draft.tagIds.includes(tag.id);
                return (
                  <button key={tag.id} type="button" aria-pressed={chosen} onClick={() => change({ tagIds: chosen ? draft.tagIds.filter((id) => id !== tag.id) : [...draft.tagIds, tag.id] })}>
                    <Badge variant={chosen ? 'default' : 'outline'} className={cn(!chosen && 'bg-transparent')}>
                      {tag.name}
                    </Badge>
                  </button>
                );
              })}
            </div>
          )}
        </div>
        <TriState label={text.readState} value={draft.isRead} onChange={(isRead) => change({ isRead })} whenTrue={text.read} whenFalse={text.unread} />
        <TriState label={text.bookmarkState} value={draft.isBookmarked} onChange={(isBookmarked) => change({ isBookmarked })} whenTrue={text.bookmarked} whenFalse={text.notBookmarked} />
        <TriState label={text.reminderState} value={draft.hasReminder} onChange={(hasReminder) => change({ hasReminder })} whenTrue={text.withReminder} whenFalse={text.withoutReminder} />
        <div className="flex justify-between gap-2">
          <Button
            type="button"
            variant="outline"
            onClick={() => {
              setDraft(clearedFilters(draft));
              onApply(clearedFilters(filters));
            }}
          >
            {text.clearAll}
          </Button>
          <Button
            type="button"
            onClick={() => {
              onApply({ ...draft, searchQuery: filters.searchQuery });
              setOpen(false);
            }}
          >
            {text.apply}
          </Button>
        </div>
      </PopoverContent>
    </Popover>
  );
}
