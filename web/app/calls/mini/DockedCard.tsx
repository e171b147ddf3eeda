// The in-page card of a call: fixed at the bottom end corner, moved by its header and resized by
// the handle at its bottom start corner, always inside the viewport.
import { IconArrowsDiagonal } from '@tabler/icons-react';
import { motion, useReducedMotion } from 'motion/react';
import { useCallback, useEffect, useRef, useState, type KeyboardEvent, type PointerEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { callMessages } from '../messages';
import { clampDockedOffset, DOCKED_FALLBACK, resizeDockedCard, resizeKeyDelta, type Box } from './mini-rules';

export interface DockedCardParts {
  onHeaderPointerDown(event: PointerEvent<HTMLElement>): void;
  resizeHandle: ReactNode;
}

type Offset = { x: number; y: number };
type Size = { width: number; height: number };

const viewport = () => ({ width: window.innerWidth, height: window.innerHeight });

// Follows the pointer from a press until it is let go, on the element that captured it.
function follow(event: PointerEvent<HTMLElement>, onMove: (dx: number, dy: number) => void): void {
  const target = event.currentTarget;
  const [startX, startY, pointer] = [event.clientX, event.clientY, event.pointerId];
  target.setPointerCapture?.(pointer);
  const move = (moved: globalThis.PointerEvent) => onMove(moved.clientX - startX, moved.clientY - startY);
  // The last move may arrive folded into the release.
  const end = (released: globalThis.PointerEvent) => {
    move(released);
    target.removeEventListener('pointermove', move);
    target.removeEventListener('pointerup', end);
    target.removeEventListener('pointercancel', end);
    if (target.hasPointerCapture?.(pointer)) target.releasePointerCapture(pointer);
  };
  target.addEventListener('pointermove', move);
  target.addEventListener('pointerup', end);
  target.addEventListener('pointercancel', end);
}

export function DockedCard({ children }: { children(parts: DockedCardParts): ReactNode }) {
  const card = useRef<HTMLDivElement>(null);
  const reduced = useReducedMotion();
  const [offset, setOffset] = useState<Offset>({ x: 0, y: 0 });
  const [size, setSize] = useState<Size | null>(null);
  const latest = useRef({ offset, size });
  latest.current = { offset, size };

  // Where the card is drawn without its offset.
  const baseBox = useCallback((): Box | null => {
    const element = card.current;
    if (!element) return null;
    const rect = element.getBoundingClientRect();
    const { offset: current } = latest.current;
    return { left: rect.left - current.x, top: rect.top - current.y, width: rect.width, height: rect.height };
  }, []);

  useEffect(() => {
    const reclamp = () => {
      const box = baseBox();
      if (box) setOffset((current) => clampDockedOffset(box, current, viewport()));
    };
    window.addEventListener('resize', reclamp);
    return () => window.removeEventListener('resize', reclamp);
  }, [baseBox]);

  const onHeaderPointerDown = (event: PointerEvent<HTMLElement>) => {
    if (event.button !== 0 || (event.target as HTMLElement).closest('button')) return;
    const box = baseBox();
    if (!box) return;
    const start = latest.current.offset;
    follow(event, (dx, dy) => setOffset(clampDockedOffset(box, { x: start.x + dx, y: start.y + dy }, viewport())));
  };

  const startResize = () => {
    const element = card.current;
    const box = baseBox();
    if (!element || !box) return null;
    const rtl = getComputedStyle(element).direction === 'rtl';
    const measured = box.width > 0 && box.height > 0 ? { width: box.width, height: box.height } : DOCKED_FALLBACK;
    const start = { size: latest.current.size ?? measured, offset: latest.current.offset };
    const drawn = { ...box, left: box.left + start.offset.x, top: box.top + start.offset.y, ...start.size };
    return (dx: number, dy: number) => {
      const next = resizeDockedCard(drawn, { dx, dy }, viewport(), rtl);
      // The card hangs from its bottom edge: moving it down by the growth keeps its top in place.
      setOffset({ x: start.offset.x, y: start.offset.y + (next.height - start.size.height) });
      setSize(next);
    };
  };

  const onHandlePointerDown = (event: PointerEvent<HTMLElement>) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    const resize = startResize();
    if (resize) follow(event, resize);
  };

  const onHandleKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    const delta = resizeKeyDelta(event.key, event.shiftKey);
    if (!delta) return;
    event.preventDefault();
    startResize()?.(delta.dx, delta.dy);
  };

  const resizeHandle = (
    <button
      type="button"
      aria-label={callMessages.resizeCall}
      title={callMessages.resizeHint}
      data-testid="call-mini-resize"
      onPointerDown={onHandlePointerDown}
      onKeyDown={onHandleKeyDown}
      className="absolute bottom-1 start-1 grid size-6 cursor-nesw-resize touch-none place-items-center rounded-md opacity-60 hover:opacity-100"
    >
      <IconArrowsDiagonal aria-hidden className="size-3.5" />
    </button>
  );

  // Straight under the body: a transformed ancestor would make "fixed" mean fixed to it.
  return createPortal(
    <div
      ref={card}
      data-testid="call-mini-card"
      className="fixed bottom-4 end-4 z-50"
      style={{
        width: size?.width ?? 'min(19rem, calc(100vw - 2rem))',
        minWidth: size ? undefined : 'min(18rem, calc(100vw - 2rem))',
        height: size?.height ?? 'min(16.25rem, calc(100vh - 2rem))',
        minHeight: size ? undefined : 'min(14rem, calc(100vh - 2rem))',
        maxWidth: 'calc(100vw - 2rem)',
        maxHeight: 'calc(100vh - 2rem)',
        transform: `translate(${offset.x}px, ${offset.y}px)`,
      }}
    >
      <motion.div
        className="relative size-full"
        initial={reduced ? false : { opacity: 0, scale: 0.94, y: 12 }}
        animate={{ opacity: 1, scale: 1, y: 0 }}
        transition={{ type: 'spring', stiffness: 480, damping: 34 }}
      >
        {children({ onHeaderPointerDown, resizeHandle })}
      </motion.div>
    </div>,
    document.body,
  );
}
