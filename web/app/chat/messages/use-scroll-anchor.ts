// Remembers where a kept conversation was read, and puts the reader back there when it is shown
// again, until the reader moves.
import { useCallback, useEffect, useRef, type RefObject } from 'react';
import type { VirtuosoHandle } from 'react-virtuoso';
import type { SenderGroup } from './grouping';

interface Anchor {
  groupId: string;
  offset: number;
}

export function useScrollAnchor(
  list: RefObject<VirtuosoHandle | null>,
  scroller: HTMLElement | null,
  groups: readonly SenderGroup[],
  enabled: boolean,
  lastId: string | null,
  atBottom: boolean,
) {
  const anchor = useRef<Anchor | null>(null);
  const restoring = useRef(false);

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
  useEffect(() => {
    if (atBottom) anchor.current = null;
  }, [lastId, atBottom]);

  // Shown again: restore on each frame until the reader interacts.
  useEffect(() => {
    if (!enabled || !scroller) return;
    const saved = anchor.current;
    if (!saved) return;
    restoring.current = true;
    let frame = 0;
    const restore = () => {
      if (!restoring.current) return;
      const element = scroller.querySelector<HTMLElement>(`[data-group-id="${CSS.escape(saved.groupId)}"]`);
      if (element) scroller.scrollTop += element.getBoundingClientRect().top - scroller.getBoundingClientRect().top + saved.offset;
      else {
        const index = groups.findIndex((group) => group.id === saved.groupId);
        if (index >= 0) list.current?.scrollToIndex({ index, align: 'start', offset: saved.offset });
      }
    };
    const onFrame = () => {
      restore();
      frame = requestAnimationFrame(onFrame);
    };
    frame = requestAnimationFrame(onFrame);
    const stop = () => {
      restoring.current = false;
      cancelAnimationFrame(frame);
    };
    const events = ['pointerdown', 'wheel', 'touchmove', 'keydown'] as const;
    for (const name of events) scroller.addEventListener(name, stop, { passive: true });
    return () => {
      stop();
      for (const name of events) scroller.removeEventListener(name, stop);
    };
    // Only on becoming active again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [enabled, scroller]);

  return { record, release };
}
