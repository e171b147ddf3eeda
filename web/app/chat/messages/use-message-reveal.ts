// Brings a jumped-to message to the middle of the list and holds it there while the rows around
// it are still measured (their heights move it on a slow machine), until the reader takes over.
import { useCallback, useEffect, useRef, type RefObject } from 'react';
import type { VirtuosoHandle } from 'react-virtuoso';
import { onReaderInput } from './reader-input';
import { centringDistance, revealStep } from './scroll-rules';

export function useMessageReveal(
  list: RefObject<VirtuosoHandle | null>,
  scroller: HTMLElement | null,
  indexOf: (messageId: string) => number,
  onShown: (messageId: string) => void,
) {
  const stopRunning = useRef<() => void>(() => {});
  const indexOfRef = useRef(indexOf);
  indexOfRef.current = indexOf;
  const onShownRef = useRef(onShown);
  onShownRef.current = onShown;

  const reveal = useCallback(
    (messageId: string) => {
      stopRunning.current();
      if (!scroller) return;
      const started = performance.now();
      let lastSeek = -Infinity;
      let lastTop = scroller.scrollTop;
      let stillFrames = 0;
      let shown = false;
      let frame = 0;
      let unlisten = () => {};
      const stop = () => {
        cancelAnimationFrame(frame);
        unlisten();
      };
      const step = (first: boolean) => {
        const now = performance.now();
        const element = scroller.querySelector<HTMLElement>(`[data-message-id="${CSS.escape(messageId)}"]`);
        const distance = element ? centringDistance(element.getBoundingClientRect(), scroller.getBoundingClientRect()) : null;
        if (element && !shown) {
          shown = true;
          onShownRef.current(messageId);
        }
        const moving = !first && Math.abs(scroller.scrollTop - lastTop) >= 1;
        lastTop = scroller.scrollTop;
        const next = revealStep({ mounted: Boolean(element), distance, moving, stillFrames, sinceSeekMs: now - lastSeek, elapsedMs: now - started });
        stillFrames = element && distance === null && !moving ? stillFrames + 1 : 0;
        if (next === 'done') return stop();
        if (next === 'seek') {
          lastSeek = now;
          const index = indexOfRef.current(messageId);
          if (index < 0) return stop();
          list.current?.scrollToIndex({ index, align: 'center' });
        } else if (next === 'centre' && distance !== null) {
          // Smooth only for the first move, while nothing else has moved the list yet.
          scroller.scrollBy({ top: distance, behavior: first ? 'smooth' : 'auto' });
        }
        frame = requestAnimationFrame(() => step(false));
      };
      unlisten = onReaderInput(scroller, stop);
      stopRunning.current = stop;
      step(true);
    },
    [list, scroller],
  );

  useEffect(() => () => stopRunning.current(), []);
  return reveal;
}
