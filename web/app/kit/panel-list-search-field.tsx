import { SearchIcon, XIcon } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { cn } from './cn';
import { kitMessages } from './messages';

export const PANEL_SEARCH_DEBOUNCE_MS = 400;

/** The row the search field of a panel list (drive, whiteboards) sits in. */
export const panelListToolbarClassName = 'flex flex-wrap items-center gap-2 border-b px-4 py-3';

export type PanelListSearchFieldProps = {
  value: string;
  /** The trimmed text, 400 ms after the last keystroke (at once when cleared). */
  onDebouncedChange: (value: string) => void;
  placeholder?: string;
  className?: string;
};

export function PanelListSearchField({
  value,
  onDebouncedChange,
  placeholder = kitMessages.panelSearchPlaceholder,
  className,
}: PanelListSearchFieldProps) {
  const [text, setText] = useState(value);
  const textRef = useRef(value);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const report = useRef(onDebouncedChange);
  useEffect(() => {
    report.current = onDebouncedChange;
  }, [onDebouncedChange]);
  const input = useRef<HTMLInputElement | null>(null);

  const cancelPending = () => {
    if (timer.current !== undefined) clearTimeout(timer.current);
    timer.current = undefined;
  };

  const show = (next: string) => {
    textRef.current = next;
    setText(next);
  };

  // A new value from the caller replaces the box, unless it is what the box already says
  // (the echo of our own report, which would otherwise eat a trailing space mid-typing).
  useEffect(() => {
    if (value === textRef.current.trim()) return;
    cancelPending();
    show(value);
  }, [value]);

  useEffect(() => cancelPending, []);

  return (
    <div className={cn('relative w-full max-w-xs', className)}>
      <SearchIcon className="pointer-events-none absolute inset-y-0 start-2.5 my-auto size-4 text-muted-foreground" aria-hidden="true" />
      <input
        ref={input}
        type="search"
        value={text}
        placeholder={placeholder}
        onChange={(event) => {
          const next = event.currentTarget.value;
          show(next);
          cancelPending();
          timer.current = setTimeout(() => {
            timer.current = undefined;
            report.current(next.trim());
          }, PANEL_SEARCH_DEBOUNCE_MS);
        }}
        className="h-9 w-full rounded-md border border-input bg-transparent ps-8 pe-8 text-sm shadow-xs outline-none placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50 [&::-webkit-search-cancel-button]:hidden"
      />
      {text !== '' && (
        <button
          type="button"
          aria-label={kitMessages.clearSearch}
          className="absolute inset-y-0 end-2 my-auto flex size-5 items-center justify-center rounded-sm text-muted-foreground hover:text-foreground"
          onClick={() => {
            cancelPending();
            show('');
            report.current('');
            input.current?.focus();
          }}
        >
          <XIcon className="size-3.5" aria-hidden="true" />
        </button>
      )}
    </div>
  );
}
