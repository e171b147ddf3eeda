// Remembers where a kept conversation was read, and puts the reader back there when it is shown
// again, until the reader moves.
import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import type { VirtuosoHandle } from 'react-virtuoso';
import type { SenderGroup } from './grouping';
import { onReaderInput } from './reader-input';

interface Anchor {
  groupId: string;
  offset: number;
}

export function useScrollAnchor(
  list: RefObject<VirtuosoHandle | null>,
  scroller: HTMLElement | null,
  groups: readonly SenderGroup[],
  enabled: boolean,
  active: boolean,
  lastId: string | null,
  atBottom: boolean,
) {
  const anchor = useRef<Anchor | null>(null);
  const restoring = useRef(false);
  const groupsRef = useRef(groups);
  groupsRef.current = groups;

  const record = useCallback(() => {
    if (!enabled || !scroller || restoring.current) return;
    const top = scroller.getBoundingClientRect().top;
    for (const element of scroller.querySelectorAll<HTMLElement>('[data-group-id]')) {
      const box = element.getBoundingClientRect();
      if (box.bottom > top) {
        anchor.current = { groupId: element.dataset.groupId ?? '', offset: top - box.top };
        return;
      }
    }
  }, [enabled, scroller]);

  const release = useCallback(() => {
    anchor.current = null;
    restoring.current = false;
  }, []);

  // A new last message while at the end: the end is the place to be.
  const atBottomRef = useRef(atBottom);
  atBottomRef.current = atBottom;
  useEffect(() => {
    if (atBottomRef.current) anchor.current = null;
  }, [lastId]);

  // Shown again: restore on each frame until the reader interacts or the anchor is released.
  // Before paint, so that the scroll the browser reports on showing is not taken as the reader's.
  useLayoutEffect(() => {
    if (!active || !scroller || !anchor.current) return;
    restoring.current = true;
    let frame = 0;
    const restore = (saved: Anchor) => {
      const element = scroller.querySelector<HTMLElement>(`[data-group-id="${CSS.escape(saved.groupId)}"]`);
      if (element) {
        const shift = element.getBoundingClientRect().top - scroller.getBoundingClientRect().top + saved.offset;
        if (Math.abs(shift) >= 1) scroller.scrollTop += shift;
        return;
      }
      const index = groupsRef.current.findIndex((group) => group.id === saved.groupId);
      if (index >= 0) list.current?.scrollToIndex({ index, align: 'start', offset: saved.offset });
    };
    const onFrame = () => {
      const saved = anchor.current;
      if (!restoring.current || !saved) return;
      restore(saved);
      frame = requestAnimationFrame(onFrame);
    };
    frame = requestAnimationFrame(onFrame);
    const stop = () => {
      restoring.current = false;
      cancelAnimationFrame(frame);
    };
    const unlisten = onReaderInput(scroller, stop);
    return () => {
      stop();
      unlisten();
    };
  }, [active, scroller, list]);

  return { record, release };
}
