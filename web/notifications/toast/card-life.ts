// The life of an ordinary card: it fades over its last quarter and runs out at the end. The
// clock stands while the pointer is over the card or focus is inside it; a fade that began
// goes on all the same, only the removal waits.
import { useCallback, useEffect, useRef, useState } from 'react';

export const CARD_LIFE_MS = 7000;
export const CARD_FADE_AT_MS = 5250;

export function useCardLife(onExpire: () => void) {
  const [fading, setFading] = useState(false);
  const elapsed = useRef(0);
  const startedAt = useRef<number | null>(null);
  const timers = useRef<ReturnType<typeof setTimeout>[]>([]);
  const holders = useRef(new Set<'pointer' | 'focus'>());
  const expire = useRef(onExpire);
  expire.current = onExpire;

  const stop = useCallback(() => {
    for (const timer of timers.current) clearTimeout(timer);
    timers.current = [];
    if (startedAt.current !== null) elapsed.current += Date.now() - startedAt.current;
    startedAt.current = null;
  }, []);

  const run = useCallback(() => {
    if (startedAt.current !== null) return;
    startedAt.current = Date.now();
    const spent = elapsed.current;
    if (spent < CARD_FADE_AT_MS) timers.current.push(setTimeout(() => setFading(true), CARD_FADE_AT_MS - spent));
    else setFading(true);
    timers.current.push(setTimeout(() => expire.current(), Math.max(0, CARD_LIFE_MS - spent)));
  }, []);

  useEffect(() => {
    run();
    return stop;
  }, [run, stop]);

  const hold = useCallback(
    (holder: 'pointer' | 'focus', held: boolean) => {
      if (held) holders.current.add(holder);
      else holders.current.delete(holder);
      if (holders.current.size > 0) stop();
      else run();
    },
    [run, stop],
  );

  return {
    fading,
    holdHandlers: {
      onPointerEnter: () => hold('pointer', true),
      onPointerLeave: () => hold('pointer', false),
      onFocus: () => hold('focus', true),
      onBlur: (event: React.FocusEvent) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) hold('focus', false);
      },
    },
  };
}
