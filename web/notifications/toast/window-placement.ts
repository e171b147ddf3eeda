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

export function toastWindowBounds(stackHeight: number, area: WorkArea, corner: ToastCorner): WindowBounds {
  const s = area.scaleFactor;
  const width = Math.round(TOAST_WINDOW_WIDTH * s);
  const height = Math.ceil((stackHeight + 2 * TOAST_STACK_MARGIN) * s);
  return {
    width,
    height,
    x: corner === 'bottom-left' ? area.left : area.right - width,
    y: corner === 'top-right' ? area.top : area.bottom - height,
  };
}
