// The rail's density: stored under app-rail-density, anything else reads as expanded.
import { readStorage, writeStorage } from '../runtime/safe-storage';

export const RAIL_DENSITY_KEY = 'app-rail-density';
export type RailDensity = 'expanded' | 'compact';

export function readRailDensity(): RailDensity {
  return readStorage(RAIL_DENSITY_KEY) === 'compact' ? 'compact' : 'expanded';
}

// Storage failures are ignored; the caller keeps the value in memory.
export function storeRailDensity(density: RailDensity): void {
  writeStorage(RAIL_DENSITY_KEY, density);
}

// The panel layout keeps the rail's room: 4rem when compact or not yet measured.
export function railWidthValue(density: RailDensity, measuredPx: number | null): string {
  return density === 'compact' || measuredPx === null ? '4rem' : `${measuredPx}px`;
}
