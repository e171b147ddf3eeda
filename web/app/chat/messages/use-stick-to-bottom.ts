// Following new messages while the reader is at the end, and after the reader's own sends.
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import type { VirtuosoHandle } from 'react-virtuoso';
import { needsCorrection, SETTLE_CORRECTIONS_MS, shouldFollow } from './scroll-rules';

export function useStickToBottom(list: RefObject<VirtuosoHandle | null>, scroller: HTMLElement | null, lastId: string | null, enabled: boolean) {
  const forced = useRef(false);
  const manual = useRef(false);
  const atBottom = useRef(true);
  const [reachedBottomOnce, setReachedBottomOnce] = useState(false);
  const [isAtBottom, setIsAtBottom] = useState(true);
  const timers = useRef<number[]>([]);
  const previousLast = useRef<string | null>(null);

  const cancel = useCallback(() => {
    for (const timer of timers.current) {
      clearTimeout(timer);
      cancelAnimationFrame(timer);
    }
    timers.current = [];
  }, []);

  const schedule = useCallback(() => {
    cancel();
    const first = requestAnimationFrame(() => {
      const second = requestAnimationFrame(() => list.current?.scrollToIndex({ index: 'LAST', align: 'end', behavior: 'smooth' }));
      timers.current.push(second);
    });
    timers.current.push(first);
    for (const ms of SETTLE_CORRECTIONS_MS) {
      timers.current.push(
        window.setTimeout(() => {
          const element = scroller;
          if (!element) return;
          const distance = element.scrollHeight - element.clientHeight - element.scrollTop;
          if (needsCorrection(distance, manual.current)) element.scrollTop = element.scrollHeight;
        }, ms),
      );
    }
  }, [cancel, list, scroller]);

  useEffect(() => {
    if (!scroller) return;
    const markManual = () => {
      manual.current = true;
    };
    scroller.addEventListener('wheel', markManual, { passive: true });
    scroller.addEventListener('touchmove', markManual, { passive: true });
    scroller.addEventListener('keydown', markManual);
    return () => {
      scroller.removeEventListener('wheel', markManual);
      scroller.removeEventListener('touchmove', markManual);
      scroller.removeEventListener('keydown', markManual);
    };
  }, [scroller]);

  useEffect(() => {
    const previous = previousLast.current;
    previousLast.current = lastId;
    if (!enabled) return;
    if (shouldFollow({ forced: forced.current, atBottom: atBottom.current }, previous, lastId)) {
      if (forced.current) manual.current = false;
      forced.current = false;
      schedule();
    }
  }, [lastId, enabled, schedule]);

  useEffect(() => cancel, [cancel]);

  const follow = useCallback(() => {
    forced.current = true;
    manual.current = false;
    schedule();
  }, [schedule]);

  const stopFollowing = useCallback(() => {
    cancel();
    manual.current = true;
  }, [cancel]);

  const onAtBottomChange = useCallback((bottom: boolean) => {
    atBottom.current = bottom;
    setIsAtBottom(bottom);
    if (bottom) {
      manual.current = false;
      forced.current = false;
      setReachedBottomOnce(true);
    }
  }, []);

  return { follow, stopFollowing, onAtBottomChange, isAtBottom, reachedBottomOnce };
}
