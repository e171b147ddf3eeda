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

  // Measured once a frame has been drawn, when the layout is fresh and reading it costs nothing;
  // measuring in the scroll event itself would force a layout on every step.
  const pending = useRef<{ frame: number; timeout: number } | null>(null);
  const measure = useCallback(() => {
    pending.current = null;
    if (!enabled || !scroller || restoring.current || !scroller.isConnected) return;
    const bounds = scroller.getBoundingClientRect();
    // A hidden view has no boxes to read: keep what was recorded while it was shown.
    if (bounds.height === 0) return;
    for (const element of scroller.querySelectorAll<HTMLElement>('[data-group-id]')) {
      const box = element.getBoundingClientRect();
      if (box.bottom > bounds.top) {
        anchor.current = { groupId: element.dataset.groupId ?? '', offset: bounds.top - box.top };
        return;
      }
    }
  }, [enabled, scroller]);
  const record = useCallback(() => {
    if (pending.current || !enabled || restoring.current) return;
    const next = { frame: 0, timeout: 0 };
    next.frame = requestAnimationFrame(() => {
      next.timeout = window.setTimeout(measure, 0);
    });
    pending.current = next;
  }, [enabled, measure]);
  useEffect(
    () => () => {
      if (!pending.current) return;
      cancelAnimationFrame(pending.current.frame);
      clearTimeout(pending.current.timeout);
      pending.current = null;
    },
    [measure],
  );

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
