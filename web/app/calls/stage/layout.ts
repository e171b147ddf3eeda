// The arithmetic of the call stage: who gets the stage, which tiles fit the budget, and their sizes.
export const TILE_ASPECT = 16 / 9;
export const TILE_BUDGET = 12;
export const SMALL_SCREEN_TILE_BUDGET = 4;
export const SPEAKER_STAGE_MIN_PARTICIPANTS = 5;
const MIN_STRIP_TILE_HEIGHT = 56;

export interface StageCandidates {
  screenShareIdentity: string | null;
  pinnedIdentity: string | null;
  speakingIdentity: string | null;
  participantCount?: number;
}

export function pickStageIdentity({ screenShareIdentity, pinnedIdentity, speakingIdentity, participantCount = Infinity }: StageCandidates): string | null {
  if (screenShareIdentity) return screenShareIdentity;
  if (pinnedIdentity) return pinnedIdentity;
  return participantCount >= SPEAKER_STAGE_MIN_PARTICIPANTS ? speakingIdentity : null;
}

export interface TileLayout<P> {
  stage: P | null;
  tiles: P[];
  overflow: number;
}

export function layoutTiles<P extends { identity: string }>(ordered: readonly P[], { budget, stageIdentity }: { budget: number; stageIdentity: string | null }): TileLayout<P> {
  const stage = stageIdentity === null ? null : (ordered.find((participant) => participant.identity === stageIdentity) ?? null);
  const others = stage ? ordered.filter((participant) => participant !== stage) : [...ordered];
  const tiles = others.slice(0, Math.max(0, stage ? budget - 1 : budget));
  return { stage, tiles, overflow: others.length - tiles.length };
}

export interface GridFit {
  columns: number;
  rows: number;
  tileWidth: number;
  tileHeight: number;
}

export function fitGrid(count: number, { width, height, gap }: { width: number; height: number; gap: number }): GridFit | null {
  if (count <= 0 || width <= 0 || height <= 0) return null;
  let best: GridFit | null = null;
  for (let columns = 1; columns <= count; columns += 1) {
    const rows = Math.ceil(count / columns);
    const cellWidth = (width - gap * (columns - 1)) / columns;
    const cellHeight = (height - gap * (rows - 1)) / rows;
    if (cellWidth <= 0 || cellHeight <= 0) continue;
    const ratio = cellWidth / cellHeight;
    let tileWidth = cellWidth;
    let tileHeight = cellHeight;
    if (ratio > TILE_ASPECT) {
      tileHeight = cellHeight;
      tileWidth = cellHeight * TILE_ASPECT;
    } else if (ratio < 1) {
      tileHeight = cellWidth;
    }
    // Ties keep fewer columns.
    if (!best || tileWidth * tileHeight > best.tileWidth * best.tileHeight + 1) best = { columns, rows, tileWidth, tileHeight };
  }
  return best;
}

export type StageOrientation = 'none' | 'inline' | 'block';

export function stageOrientation(size: { width: number; height: number }, stripCount: number): StageOrientation {
  if (stripCount <= 0) return 'none';
  if (size.width === 0 || size.height === 0) return 'block';
  return size.width / size.height > TILE_ASPECT * 0.9 ? 'inline' : 'block';
}

export const stageGap = (width: number) => (width > 0 && width < 480 ? 8 : 12);

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

export interface StripGeometry {
  orientation: StageOrientation;
  gap: number;
  tileWidth: number;
  tileHeight: number;
}

export function stripGeometry(size: { width: number; height: number }, stripCount: number, hasStage: boolean): StripGeometry {
  const gap = stageGap(size.width);
  const orientation = hasStage ? stageOrientation(size, stripCount) : 'none';
  const count = Math.max(1, stripCount);
  const preferred = orientation === 'inline' ? clamp(size.width * 0.17, 140, 260) / TILE_ASPECT : clamp(size.height * 0.19, 84, 152);
  const fitting =
    orientation === 'inline' ? (size.height - gap * (count - 1)) / count : (size.width - gap * (count - 1)) / (count * TILE_ASPECT);
  const tileHeight = Math.max(MIN_STRIP_TILE_HEIGHT, Math.min(preferred, fitting));
  return { orientation, gap, tileWidth: tileHeight * TILE_ASPECT, tileHeight };
}

// Before the stage is measured, tiles share the width evenly.
export function unmeasuredColumns(count: number): number {
  return Math.max(1, Math.ceil(Math.sqrt(Math.max(count, 1))));
}

export const tileRadius = (height: number | undefined) => (height === undefined ? 16 : clamp(height * 0.06, 8, 20));
export const overflowRadius = (height: number | undefined) => (height === undefined ? 160 : clamp(height * 0.06, 8, 20));
export const avatarDiameter = (height: number | undefined, variant: 'stage' | 'grid') =>
  height === undefined ? (variant === 'stage' ? 112 : 56) : clamp(Math.round(height * 0.34), 28, 128);
export const NAME_ONLY_BELOW_PX = 76;
export const COMPACT_BADGES_BELOW_PX = 108;

// The latched speaker: the last remote participant that spoke first; silence keeps it; when the
// stage's focus (a share or a pin) goes away it restarts from whoever speaks now.
export function nextLatchedSpeaker(latched: string | null, current: string | null, focusEnded: boolean): string | null {
  if (focusEnded) return current;
  return current !== null && current !== latched ? current : latched;
}

export interface SubscriptionFacts {
  onScreen: ReadonlySet<string>;
  stageScreenSharer: string | null;
}

export function wantsSubscription(identity: string, source: 'camera' | 'screen_share', facts: SubscriptionFacts): boolean {
  if (!facts.onScreen.has(identity)) return false;
  return !(source === 'camera' && facts.stageScreenSharer === identity);
}
