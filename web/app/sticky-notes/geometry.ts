// Where a card may sit and how large it may be on a board of a given size.
import { STICKY_NOTE_MIN_HEIGHT, STICKY_NOTE_MIN_WIDTH, type StickyNotePosition, type StickyNoteSize } from './contracts';

export interface BoardSize {
  width: number;
  height: number;
}

export function clampPosition(position: StickyNotePosition, size: StickyNoteSize, board: BoardSize): StickyNotePosition {
  return {
    x: Math.max(0, Math.min(position.x, board.width - size.width)),
    y: Math.max(0, Math.min(position.y, board.height - size.height)),
  };
}

export const withMinimumSize = (size: StickyNoteSize): StickyNoteSize => ({
  width: Math.max(STICKY_NOTE_MIN_WIDTH, size.width),
  height: Math.max(STICKY_NOTE_MIN_HEIGHT, size.height),
});

// The bottom-right handle: the card grows towards the board's far edges.
export function resizeFromCorner(start: StickyNoteSize, position: StickyNotePosition, delta: { dx: number; dy: number }, board: BoardSize): StickyNoteSize {
  return {
    width: Math.max(STICKY_NOTE_MIN_WIDTH, Math.min(board.width - position.x, start.width + delta.dx)),
    height: Math.max(STICKY_NOTE_MIN_HEIGHT, Math.min(board.height - position.y, start.height + delta.dy)),
  };
}

// The top handle moves the top edge and keeps the bottom edge where it was.
export function resizeFromTop(start: { top: number; height: number }, dy: number, board: BoardSize): { top: number; height: number } {
  const bottom = start.top + start.height;
  let top = start.top + dy;
  let height = bottom - top;
  if (height < STICKY_NOTE_MIN_HEIGHT) {
    height = STICKY_NOTE_MIN_HEIGHT;
    top = bottom - height;
  }
  if (top < 0) {
    top = 0;
    height = bottom;
  }
  if (height > board.height - top) {
    height = Math.max(STICKY_NOTE_MIN_HEIGHT, board.height - top);
    top = bottom - height;
  }
  return { top, height };
}
