// Decisions of the list's scrolling, apart from the page so they can be checked alone.

export const AT_BOTTOM_THRESHOLD_PX = 100;
export const AT_BOTTOM_EPSILON_PX = 1;
export const SETTLE_CORRECTIONS_MS = [400, 1_200] as const;
export const HIGHLIGHT_MS = 1_800;
export const MIN_CENTRE_DISTANCE_PX = 4;

interface Box {
  top: number;
  bottom: number;
}

// How far to scroll to centre a mounted element, or null when it should stay where it is.
export function centringDistance(element: Box, viewport: Box): number | null {
  const fullyVisible = element.top >= viewport.top && element.bottom <= viewport.bottom;
  const coversViewport = element.top <= viewport.top && element.bottom >= viewport.bottom;
  if (fullyVisible || coversViewport) return null;
  const distance = (element.top + element.bottom) / 2 - (viewport.top + viewport.bottom) / 2;
  return Math.abs(distance) < MIN_CENTRE_DISTANCE_PX ? null : distance;
}

export interface FollowState {
  forced: boolean;
  atBottom: boolean;
}

// A new last message is followed when the reader is at the end or a send asked for it.
export const shouldFollow = (state: FollowState, previousLastId: string | null, lastId: string | null) =>
  previousLastId !== null && lastId !== previousLastId && (state.forced || state.atBottom);

export const needsCorrection = (distanceToEnd: number, manual: boolean) => !manual && distanceToEnd > AT_BOTTOM_EPSILON_PX;

// The jump-to-latest button: once the end was reached and left, or while newer pages wait.
export const showJumpToLatest = (reachedBottomOnce: boolean, atBottom: boolean, hasNewer: boolean) =>
  hasNewer || (reachedBottomOnce && !atBottom);
