// The one combobox for choosing people and groups: single (choosing the chosen option again
// clears it) or multiple (chips with a remove control). Controlled through `value`, or keeping its
// own state from `defaultValue`.
import { ReadFailed, type ReadFailure } from '../api/read-failed';
import { IconCheck, IconUser, IconUsersGroup, IconX } from '@tabler/icons-react';
import { Command } from 'cmdk';
import { useState, type KeyboardEvent } from 'react';
import { EntityAvatar } from '../avatars/EntityAvatar';
import { cn } from '../kit/cn';
import { Popover, PopoverContent, PopoverTrigger } from '../kit/popover';
import { peopleMessages as text } from './messages';
import type { PickerOption } from './picker-options';

type SingleProps = {
  multiple?: false;
  value?: PickerOption | null;
  defaultValue?: PickerOption | null;
  onChange?: (value: PickerOption | null) => void;
};
type MultipleProps = {
  multiple: true;
  value?: PickerOption[];
  defaultValue?: PickerOption[];
  onChange?: (value: PickerOption[]) => void;
};

export type UserGroupSelectorProps = (SingleProps | MultipleProps) & {
  users: PickerOption[];
  groups: PickerOption[];
  placeholder?: string;
  searchPlaceholder?: string;
  emptyMessage?: string;
  disabled?: boolean;
  className?: string;
  excludeIds?: readonly string[];
  // The people or groups could not be read: not "nothing found".
  failed?: ReadFailure | null;
};

function OptionAvatar({ option, size }: { option: PickerOption; size: 'sm' | 'md' }) {
  const Badge = option.type === 'group' ? IconUsersGroup : IconUser;
  return (
    <span className="relative inline-flex shrink-0">
      <EntityAvatar
        seed={option.id}
        src={option.avatar ?? null}
        alt={option.name}
        variant={option.type === 'group' ? 'bauhaus' : 'beam'}
        presenceMode="hidden"
        className={size === 'sm' ? 'size-5' : 'size-7'}
      />
      <span
        className="absolute -end-1 -bottom-1 flex size-3.5 items-center justify-center rounded-full bg-background text-muted-foreground ring-1 ring-border"
        aria-label={option.type === 'group' ? text.groupBadge : text.personBadge}
      >
        <Badge className="size-2.5" aria-hidden />
      </span>
    </span>
  );
}

const asList = (value: PickerOption | PickerOption[] | null | undefined): PickerOption[] =>
  Array.isArray(value) ? value : value ? [value] : [];

// An option matches by its name or id only, never by the type in its item value.
const matchesSearch = (_value: string, search: string, keywords: string[] = []) => {
  const needle = search.trim().toLocaleLowerCase();
  return keywords.some((keyword) => keyword.toLocaleLowerCase().includes(needle)) ? 1 : 0;
};

const onEnterOrSpace = (action: () => void) => (event: KeyboardEvent) => {
  if (event.key !== 'Enter' && event.key !== ' ') return;
  event.preventDefault();
  event.stopPropagation();
  action();
};

export function UserGroupSelector(props: UserGroupSelectorProps) {
  const {
    users,
    groups,
    placeholder = text.pickerPlaceholder,
    searchPlaceholder = text.pickerSearchPlaceholder,
    emptyMessage = text.pickerEmpty,
    disabled = false,
    className,
    excludeIds = [],
    failed = null,
  } = props;
  const [open, setOpen] = useState(false);
  const [own, setOwn] = useState<PickerOption[]>(() => asList(props.defaultValue));
  const chosen = props.value !== undefined ? asList(props.value) : own;
  const isChosen = (option: PickerOption) => chosen.some((item) => item.id === option.id && item.type === option.type);

  function change(next: PickerOption[]) {
    if (props.value === undefined) setOwn(next);
    if (props.multiple) props.onChange?.(next);
    else props.onChange?.(next[0] ?? null);
  }

  function choose(option: PickerOption) {
    if (props.multiple) {
      change(isChosen(option) ? chosen.filter((item) => !(item.id === option.id && item.type === option.type)) : [...chosen, option]);
      return;
    }
    change(isChosen(option) ? [] : [option]);
    setOpen(false);
  }

  const visible = (options: PickerOption[]) => options.filter((option) => !excludeIds.includes(option.id));
  const section = (heading: string, options: PickerOption[]) =>
    options.length > 0 && (
      <Command.Group heading={heading} className="p-1 text-foreground [&_[cmdk-group-heading]]:px-2 [&_[cmdk-group-heading]]:py-1.5 [&_[cmdk-group-heading]]:text-xs [&_[cmdk-group-heading]]:text-muted-foreground">
        {options.map((option) => (
          <Command.Item
            key={`${option.type}:${option.id}`}
            value={`${option.type}:${option.id}`}
            keywords={[option.name, option.id]}
            onSelect={() => choose(option)}
            className="flex cursor-pointer items-center gap-2 rounded-sm px-2 py-1.5 text-sm outline-hidden data-[selected=true]:bg-accent data-[selected=true]:text-accent-foreground"
          >
            <OptionAvatar option={option} size="md" />
            <span className="min-w-0 flex-1 truncate">{option.name}</span>
            {isChosen(option) && <IconCheck className="size-4" aria-hidden />}
          </Command.Item>
        ))}
      </Command.Group>
    );

  const single = !props.multiple ? chosen[0] : undefined;
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild disabled={disabled}>
        <div
          role="combobox"
          aria-label={placeholder}
          aria-expanded={open}
          aria-disabled={disabled}
          tabIndex={disabled ? -1 : 0}
          onKeyDown={onEnterOrSpace(() => !disabled && setOpen(true))}
          className={cn(
            'flex min-h-9 w-full cursor-pointer flex-wrap items-center gap-1.5 rounded-md border bg-background px-3 py-1.5 text-start text-sm shadow-xs outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50',
            disabled && 'pointer-events-none opacity-50',
            className,
          )}
        >
          {props.multiple && chosen.length > 0 ? (
            chosen.map((option) => (
              <span key={`${option.type}:${option.id}`} className="inline-flex items-center gap-1 rounded-full bg-secondary py-0.5 ps-1 pe-2 text-xs">
                <OptionAvatar option={option} size="sm" />
                <span className="max-w-[100px] truncate">{option.name}</span>
                <span
                  role="button"
                  tabIndex={0}
                  aria-label={text.remove}
                  className="rounded-full text-muted-foreground hover:text-foreground"
                  onPointerDown={(event) => event.stopPropagation()}
                  onClick={(event) => {
                    event.stopPropagation();
                    choose(option);
                  }}
                  onKeyDown={onEnterOrSpace(() => choose(option))}
                >
                  <IconX className="size-3" aria-hidden />
                </span>
              </span>
            ))
          ) : single ? (
            <span className="flex min-w-0 items-center gap-2">
              <OptionAvatar option={single} size="sm" />
              <span className="truncate">{single.name}</span>
            </span>
          ) : (
            <span className="text-muted-foreground">{placeholder}</span>
          )}
        </div>
      </PopoverTrigger>
      <PopoverContent dir="rtl" align="start" className="w-(--radix-popover-trigger-width) p-0">
        <Command dir="rtl" filter={matchesSearch} className="flex flex-col">
          <Command.Input placeholder={searchPlaceholder} className="h-9 border-b bg-transparent px-3 text-sm outline-hidden" />
          <Command.List className="max-h-72 overflow-y-auto">
            {failed ? (
              <ReadFailed read={failed.read} title={failed.title} className="m-2 w-auto" />
            ) : (
              <Command.Empty className="py-6 text-center text-sm text-muted-foreground">{emptyMessage}</Command.Empty>
            )}
            {section(text.usersGroup, visible(users))}
            {section(text.groupsGroup, visible(groups))}
          </Command.List>
        </Command>
      </PopoverContent>
    </Popover>
  );
}
