// The row of emoji to react with: sideways on top of the context menu, a column in the hover menu.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { cn } from '../../kit/cn';
import { messageListMessages as text } from '../messages';
import { flyReaction } from './reaction-flight';
import { HEART_REACTION, stripEmojis } from './reaction-emojis';

interface Props {
  messageId: string;
  current: string | null;
  onPick: (emoji: string) => void;
  onExpandedChange?: (expanded: boolean) => void;
}

function usePick({ messageId, current, onPick }: Props) {
  return (emoji: string, from: HTMLElement) => {
    if (emoji === current) return;
    void flyReaction(from, messageId, emoji);
    onPick(emoji);
  };
}

export function HorizontalReactionStrip(props: Props) {
  const ref = useRef<HTMLDivElement>(null);
  const pick = usePick(props);
  const shown = props.current ?? HEART_REACTION;
  useLayoutEffect(() => {
    const strip = ref.current;
    const item = strip?.querySelector<HTMLElement>(`[data-emoji="${CSS.escape(shown)}"]`);
    if (strip && item) strip.scrollLeft = item.offsetLeft - strip.clientWidth / 2 + item.offsetWidth / 2;
  }, [shown]);
  return (
    <div
      ref={ref}
      data-slot="reaction-strip"
      className="flex h-9 max-w-72 items-center gap-0.5 overflow-x-auto rounded-full border bg-popover px-1.5 shadow-md [scrollbar-width:none]"
      style={{ maskImage: 'linear-gradient(to left, transparent, black 20px, black calc(100% - 20px), transparent)' }}
      onWheel={(event) => {
        if (ref.current) ref.current.scrollLeft += event.deltaY;
      }}
    >
      {stripEmojis(props.current).map((emoji) => (
        <button
          key={emoji}
          type="button"
          data-emoji={emoji}
          aria-label={emoji}
          className={cn('size-7 shrink-0 rounded-full text-lg leading-7 hover:bg-accent', emoji === props.current && 'bg-sky-100 dark:bg-sky-900/40')}
          onClick={(event) => pick(emoji, event.currentTarget)}
        >
          {emoji}
        </button>
      ))}
    </div>
  );
}

const ITEM = 28;
const BEFORE_COUNT = 5;

export function VerticalReactionStrip(props: Props) {
  const [expanded, setExpanded] = useState(false);
  const ref = useRef<HTMLDivElement>(null);
  const pick = usePick(props);
  const { onExpandedChange } = props;
  useEffect(() => onExpandedChange?.(expanded), [expanded, onExpandedChange]);
  useEffect(() => {
    if (!expanded) return;
    const onPointer = (event: PointerEvent) => !ref.current?.contains(event.target as Node) && setExpanded(false);
    const onKey = (event: KeyboardEvent) => event.key === 'Escape' && setExpanded(false);
    document.addEventListener('pointerdown', onPointer, true);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('pointerdown', onPointer, true);
      document.removeEventListener('keydown', onKey);
    };
  }, [expanded]);
  const shown = props.current ?? HEART_REACTION;
  if (!expanded) {
    return (
      <button type="button" aria-label={text.react} className="size-7 rounded-full text-base hover:bg-accent" onClick={() => setExpanded(true)}>
        {shown}
      </button>
    );
  }
  return (
    <div className="relative size-7">
      <div
        ref={ref}
        data-slot="reaction-column"
        className="absolute z-20 flex h-[236px] w-9 flex-col items-center overflow-y-auto rounded-full border bg-popover py-1.5 shadow-md [scrollbar-width:none] motion-safe:animate-in motion-safe:zoom-in-95"
        style={{ top: -(BEFORE_COUNT * ITEM + 6), insetInlineStart: -4 }}
      >
        {stripEmojis(props.current).map((emoji) => (
          <button
            key={emoji}
            type="button"
            data-emoji={emoji}
            aria-label={emoji}
            className={cn('size-7 shrink-0 rounded-full text-lg leading-7 hover:bg-accent', emoji === props.current && 'bg-sky-100 dark:bg-sky-900/40')}
            onClick={(event) => {
              pick(emoji, event.currentTarget);
              setExpanded(false);
            }}
          >
            {emoji}
          </button>
        ))}
      </div>
    </div>
  );
}
