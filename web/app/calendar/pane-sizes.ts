// The calendar's two pane sizes, kept in local storage as the pane group reports them.
export const PANE_SIZES_KEY = 'calendar-panel-sizes';
export const DEFAULT_PANE_SIZES: [number, number] = [70, 30];

export function readPaneSizes(storage: Pick<Storage, 'getItem'> = localStorage): [number, number] {
  let raw: string | null;
  try {
    raw = storage.getItem(PANE_SIZES_KEY);
  } catch {
    return DEFAULT_PANE_SIZES;
  }
  if (raw === null) return DEFAULT_PANE_SIZES;
  try {
    const value: unknown = JSON.parse(raw);
    if (Array.isArray(value) && value.length === 2 && value.every((size) => typeof size === 'number' && Number.isFinite(size))) {
      return [value[0], value[1]];
    }
  } catch (error) {
    console.error('Failed to parse saved calendar panel sizes:', error);
  }
  return DEFAULT_PANE_SIZES;
}

export function writePaneSizes(sizes: readonly number[], storage: Pick<Storage, 'setItem'> = localStorage): void {
  try {
    storage.setItem(PANE_SIZES_KEY, JSON.stringify(sizes));
  } catch {
    // A full or blocked storage only loses the layout.
  }
}
