// Decisions of the list's scrolling, apart from the page so they can be checked alone.

export const AT_BOTTOM_THRESHOLD_PX = 100;
export const AT_BOTTOM_EPSILON_PX = 1;
export const SETTLE_CORRECTIONS_MS = [400, 1_200] as const;
export const HIGHLIGHT_MS = 1_800;
export const MIN_CENTRE_DISTANCE_PX = 4;
// How long a jumped-to message is held in the middle while the rows around it are measured.
export const REVEAL_HOLD_MS = 5_000;
export const REVEAL_STILL_FRAMES = 3;
export const REVEAL_SEEK_EVERY_MS = 250;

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

// A grown list is put back at its end while the newest page is loaded and the reader has not
// scrolled away by hand; a running follow finishes on its own.
export const keepsEnd = (state: { enabled: boolean; manual: boolean; following: boolean }) => state.enabled && !state.manual && !state.following;

// A scroll toward older messages that leaves the end behind is the reader's, however it was made
// (wheel, keys, scroll bar, a script): the list grows under it without being pulled back.
export const leftTheEnd = (previousTop: number, top: number, distanceToEnd: number) => top < previousTop - AT_BOTTOM_EPSILON_PX && distanceToEnd > AT_BOTTOM_THRESHOLD_PX;

export const distanceToEnd = (scroller: { scrollHeight: number; clientHeight: number; scrollTop: number }) =>
  scroller.scrollHeight - scroller.clientHeight - scroller.scrollTop;

export const needsCorrection = (distanceToEnd: number, manual: boolean) => !manual && distanceToEnd > AT_BOTTOM_EPSILON_PX;

// The jump-to-latest button: once the end was reached and left, or while newer pages wait.
export const showJumpToLatest = (reachedBottomOnce: boolean, atBottom: boolean, hasNewer: boolean) =>
  hasNewer || (reachedBottomOnce && !atBottom);

export interface RevealFrame {
  mounted: boolean;
  distance: number | null;
  // The scroller moved since the last frame: a smooth scroll of ours is still running.
  moving: boolean;
  stillFrames: number;
  sinceSeekMs: number;
  elapsedMs: number;
}

export type RevealStep = 'done' | 'seek' | 'centre' | 'wait';

// One frame of holding a jumped-to message in view: seek it while unmounted, centre it once it
// rests off-centre, finish after it has stayed centred a few frames or the time is up.
export function revealStep(frame: RevealFrame): RevealStep {
  if (frame.elapsedMs >= REVEAL_HOLD_MS) return 'done';
  if (!frame.mounted) return frame.sinceSeekMs >= REVEAL_SEEK_EVERY_MS ? 'seek' : 'wait';
  if (frame.moving) return 'wait';
  if (frame.distance !== null) return 'centre';
  return frame.stillFrames + 1 >= REVEAL_STILL_FRAMES ? 'done' : 'wait';
}
