// Choosing people from the directory: one or several, by name.
import { ReadFailed } from '../../api/read-failed';
import { CheckIcon } from 'lucide-react';
import { useMemo, useState } from 'react';
import { EntityAvatar } from '../../avatars/EntityAvatar';
import { toPersianDigits } from '../../format/digits';
import { Input } from '../../kit/input';
import { cn } from '../../kit/cn';
import { useMemberPickerUsers } from '../../people/people-directory';
import { chatListMessages as text } from '../messages';

export interface MemberPickerProps {
  mode: 'single' | 'multiple';
  selected: readonly string[];
  onChange: (ids: string[]) => void;
  excludeIds?: readonly string[];
  placeholder?: string;
}

export function MemberPicker({ mode, selected, onChange, excludeIds = [], placeholder = text.memberSearch }: MemberPickerProps) {
  const { users, loading, failed } = useMemberPickerUsers(true);
  const [query, setQuery] = useState('');
  const listed = useMemo(() => users.filter((user) => !excludeIds.includes(user.id)), [users, excludeIds]);
  const shown = useMemo(() => {
    const needle = query.trim().toLowerCase();
    return needle ? listed.filter((user) => user.name.toLowerCase().includes(needle)) : listed;
  }, [listed, query]);

  const toggle = (id: string) => {
    if (mode === 'single') return onChange([id]);
    onChange(selected.includes(id) ? selected.filter((chosen) => chosen !== id) : [...selected, id]);
  };

  let empty: string | null = null;
  if (loading && listed.length === 0) empty = text.loadingUsers;
  else if (listed.length === 0) empty = text.noUsers;
  else if (shown.length === 0) empty = text.noUserFound;

  return (
    <div className="flex flex-col gap-2" data-slot="member-picker">
      <Input
        autoFocus
        value={query}
        placeholder={placeholder}
        aria-label={placeholder}
        onChange={(event) => setQuery(event.target.value)}
        onKeyDown={(event) => event.key === 'Enter' && event.preventDefault()}
      />
      <div role="listbox" aria-multiselectable={mode === 'multiple'} className="h-60 overflow-y-auto rounded-md border p-1">
        {failed ? (
          <ReadFailed read={failed.read} title={failed.title} className="w-auto" />
        ) : empty ? (
          <p className="py-6 text-center text-sm text-muted-foreground">{empty}</p>
        ) : (
          shown.map((user) => {
            const isChosen = selected.includes(user.id);
            return (
              <button
                key={user.id}
                type="button"
                role="option"
                aria-selected={isChosen}
                onClick={() => toggle(user.id)}
                className={cn('flex w-full items-center gap-2 rounded px-2 py-1.5 text-start text-sm hover:bg-accent', isChosen && 'bg-primary/10')}
              >
                <EntityAvatar seed={user.id} src={user.avatar ?? null} className="size-7" />
                <span className="flex-1 truncate">{user.name}</span>
                {isChosen && <CheckIcon className="size-4 text-primary" />}
              </button>
            );
          })
        )}
      </div>
      {mode === 'multiple' && (
        <p className="text-xs text-muted-foreground">{selected.length ? text.selectedCount(toPersianDigits(selected.length)) : text.noneSelected}</p>
      )}
    </div>
  );
}
