// The viewer's zoom factor and the steps the keyboard and the wheel take.
export const ZOOM_MIN = 0.5;
export const ZOOM_MAX = 3;
export const ZOOM_STEP = 0.25;
export const ZOOM_DEFAULT = 1;
export const WHEEL_UNITS_PER_STEP = 60;
export const WHEEL_RESET_MS = 300;

export const clampZoom = (value: number) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, value));
export const stepZoom = (value: number, steps: number) => clampZoom(Math.round((value + steps * ZOOM_STEP) * 100) / 100);

export type ZoomKey = 'in' | 'out' | 'reset' | null;

export function zoomKeyOf(event: Pick<KeyboardEvent, 'ctrlKey' | 'metaKey' | 'altKey' | 'key' | 'code'>): ZoomKey {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  if (['+', '='].includes(event.key) || ['Equal', 'NumpadAdd'].includes(event.code)) return 'in';
  if (['-', '_'].includes(event.key) || ['Minus', 'NumpadSubtract'].includes(event.code)) return 'out';
  if (event.key === '0' || ['Digit0', 'Numpad0'].includes(event.code)) return 'reset';
  return null;
}

// Sums wheel deltas into whole steps; the sum restarts on a change of direction or a pause.
export class WheelZoomAccumulator {
  #sum = 0;
  #last = -Infinity;

  push(deltaY: number, at: number): number {
    const amount = -deltaY;
    if (at - this.#last > WHEEL_RESET_MS || Math.sign(amount) !== Math.sign(this.#sum)) this.#sum = 0;
    this.#last = at;
    this.#sum += amount;
    const steps = Math.trunc(this.#sum / WHEEL_UNITS_PER_STEP) || 0;
    this.#sum -= steps * WHEEL_UNITS_PER_STEP;
    return steps;
  }
}

// A page never renders wider than 2048 device pixels.
export function pageLayout(containerWidth: number, zoom: number, devicePixelRatio: number | undefined) {
  const width = Math.max(1, Math.floor((containerWidth - 24) * zoom));
  return { width, pixelRatio: Math.min(devicePixelRatio || 1, 2048 / width) };
}
