// The screen corner the toast stack sits in; anything unknown is the bottom right.
export const TOAST_CORNERS = ['bottom-right', 'top-right', 'bottom-left'] as const;
export type ToastCorner = (typeof TOAST_CORNERS)[number];

export function toastCornerOf(value: unknown): ToastCorner {
  return TOAST_CORNERS.find((corner) => corner === value) ?? 'bottom-right';
}
