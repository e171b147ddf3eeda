// Following new messages while the reader is at the end, and after the reader's own sends.
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import type { VirtuosoHandle } from 'react-virtuoso';
import { distanceToEnd, keepsEnd, leftTheEnd, needsCorrection, SETTLE_CORRECTIONS_MS, shouldFollow } from './scroll-rules';

export function useStickToBottom(list: RefObject<VirtuosoHandle | null>, scroller: HTMLElement | null, lastId: string | null, enabled: boolean) {
  const forced = useRef(false);
  const manual = useRef(false);
  const atBottom = useRef(true);
  const [reachedBottomOnce, setReachedBottomOnce] = useState(false);
  const [isAtBottom, setIsAtBottom] = useState(true);
  // Frames and timeouts apart: their ids come from two counters and can collide.
  const frames = useRef<number[]>([]);
  const timeouts = useRef<number[]>([]);
  const previousLast = useRef<string | null>(null);

  const cancel = useCallback(() => {
    for (const frame of frames.current) cancelAnimationFrame(frame);
    for (const timeout of timeouts.current) clearTimeout(timeout);
    frames.current = [];
    timeouts.current = [];
  }, []);

  const schedule = useCallback(() => {
    cancel();
    const first = requestAnimationFrame(() => {
      const second = requestAnimationFrame(() => list.current?.scrollToIndex({ index: 'LAST', align: 'end', behavior: 'smooth' }));
      frames.current.push(second);
    });
    frames.current.push(first);
    SETTLE_CORRECTIONS_MS.forEach((ms, index) => {
      timeouts.current.push(
        window.setTimeout(() => {
          if (index === SETTLE_CORRECTIONS_MS.length - 1) cancel();
          if (scroller && needsCorrection(distanceToEnd(scroller), manual.current)) scroller.scrollTop = scroller.scrollHeight;
        }, ms),
      );
    });
  }, [cancel, list, scroller]);

  useEffect(() => {
    if (!scroller) return;
    const markManual = () => {
      manual.current = true;
    };
    // Reading the geometry on a scroll makes the browser lay out the page anew; once the reader
    // has left the end there is nothing to learn from it until the end is reached again.
    let lastTop: number | null = scroller.scrollTop;
    const markScrolledUp = () => {
      if (manual.current) {
        lastTop = null;
        return;
      }
      const top = scroller.scrollTop;
      if (lastTop !== null && leftTheEnd(lastTop, top, distanceToEnd(scroller))) markManual();
      lastTop = top;
    };
    scroller.addEventListener('scroll', markScrolledUp, { passive: true });
    scroller.addEventListener('wheel', markManual, { passive: true });
    scroller.addEventListener('touchmove', markManual, { passive: true });
    scroller.addEventListener('keydown', markManual);
    return () => {
      scroller.removeEventListener('scroll', markScrolledUp);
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

  // Rows measured late (a slow machine, a picture, a font) grow the list under a reader who has
  // not left the end: keep the end in view, unless a follow of ours is already on its way.
  const enabledRef = useRef(enabled);
  enabledRef.current = enabled;
  const onHeightChange = useCallback(() => {
    if (!scroller || !keepsEnd({ enabled: enabledRef.current, manual: manual.current, following: timeouts.current.length > 0 })) return;
    scroller.scrollTop = scroller.scrollHeight;
  }, [scroller]);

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

  return { follow, stopFollowing, onAtBottomChange, onHeightChange, isAtBottom, reachedBottomOnce };
}
