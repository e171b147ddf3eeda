// The popup of a "@" or ":" suggestion: above the caret at its start side, arrows move cyclically,
// Enter picks, and the selection returns to the first item whenever the items change.
import type { SuggestionKeyDownProps, SuggestionOptions, SuggestionProps } from '@tiptap/suggestion';
import { useMemo, useRef, useState, type ReactNode } from 'react';
import { cn } from '../../kit/cn';
import { suggestionClosed, suggestionOpened } from './composer-extensions';

interface Open<T> {
  items: T[];
  command: (item: T) => void;
  rect: DOMRect | null;
}

export function useSuggestion<T>(items: (query: string) => T[] | Promise<T[]>) {
  const [open, setOpen] = useState<Open<T> | null>(null);
  const [selected, setSelected] = useState(0);
  const state = useRef({ open, selected });
  state.current = { open, selected };
  const itemsRef = useRef(items);
  itemsRef.current = items;

  const options = useMemo<Omit<SuggestionOptions<T>, 'editor'>>(
    () => ({
      items: ({ query }) => itemsRef.current(query),
      render: () => {
        let isOpen = false;
        const show = (props: SuggestionProps<T>) => {
          setOpen({ items: props.items, command: (item) => props.command(item as never), rect: props.clientRect?.() ?? null });
          setSelected(0);
        };
        return {
          onStart: (props) => {
            isOpen = true;
            suggestionOpened();
            show(props);
          },
          onUpdate: show,
          onKeyDown: ({ event }: SuggestionKeyDownProps) => {
            const current = state.current.open;
            if (!current || current.items.length === 0) return false;
            const count = current.items.length;
            if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
              setSelected((index) => (index + (event.key === 'ArrowDown' ? 1 : count - 1)) % count);
              return true;
            }
            if (event.key === 'Enter') {
              const item = current.items[state.current.selected];
              if (item !== undefined) current.command(item);
              return true;
            }
            return false;
          },
          onExit: () => {
            if (isOpen) suggestionClosed();
            isOpen = false;
            setOpen(null);
          },
        };
      },
    }),
    [],
  );

  return { options, open, selected, setSelected };
}

export function SuggestionList<T>({
  suggestion,
  label,
  renderItem,
  itemKey,
}: {
  suggestion: { open: Open<T> | null; selected: number; setSelected: (index: number) => void };
  label: string;
  renderItem: (item: T) => ReactNode;
  itemKey: (item: T) => string;
}) {
  const { open, selected, setSelected } = suggestion;
  if (!open || open.items.length === 0) return null;
  const rect = open.rect;
  const style = rect ? { bottom: window.innerHeight - rect.top + 6, right: Math.max(8, window.innerWidth - rect.right) } : { bottom: 80, right: 16 };
  return (
    <div
      role="listbox"
      aria-label={label}
      dir="rtl"
      style={style}
      className="fixed z-50 max-h-64 min-w-48 overflow-y-auto rounded-md border bg-popover p-1 text-popover-foreground shadow-md"
    >
      {open.items.map((item, index) => (
        <button
          key={itemKey(item)}
          type="button"
          role="option"
          aria-selected={index === selected}
          onMouseEnter={() => setSelected(index)}
          onMouseDown={(event) => {
            event.preventDefault();
            open.command(item);
          }}
          className={cn('flex w-full items-center gap-2 rounded px-2 py-1.5 text-start text-sm', index === selected && 'bg-accent text-accent-foreground')}
        >
          {renderItem(item)}
        </button>
      ))}
    </div>
  );
}
