// Where the toast window goes, in physical pixels of the monitor it is on.
import type { ToastCorner } from '../presenter/toast-corner';

export const TOAST_WINDOW_WIDTH = 392;
export const TOAST_STACK_MARGIN = 14;

export interface WorkArea {
  scaleFactor: number;
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface WindowBounds {
  width: number;
  height: number;
  x: number;
  y: number;
}

// `opaque`: the screen draws no transparency, so the window holds the cards only (no margin
// and room for shadows, which would show as a solid box) and keeps the margin from the corner.
export function toastWindowBounds(stackHeight: number, area: WorkArea, corner: ToastCorner, opaque = false): WindowBounds {
  const s = area.scaleFactor;
  const inset = opaque ? Math.round(TOAST_STACK_MARGIN * s) : 0;
  const width = Math.round((opaque ? TOAST_WINDOW_WIDTH - 2 * TOAST_STACK_MARGIN : TOAST_WINDOW_WIDTH) * s);
  const height = Math.ceil((opaque ? stackHeight : stackHeight + 2 * TOAST_STACK_MARGIN) * s);
  return {
    width,
    height,
    x: corner === 'bottom-left' ? area.left + inset : area.right - inset - width,
    y: corner === 'top-right' ? area.top + inset : area.bottom - inset - height,
  };
}
