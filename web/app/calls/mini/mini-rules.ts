// The small form of a call: who is in focus, how many fit, and where the docked card may go.
import type { CallParticipant, CallTrack } from '../room/call-room';

export type MiniFocusKind = 'screen' | 'camera' | 'avatar';

export interface MiniFocus {
  identity: string;
  isLocal: boolean;
  microphoneMuted: boolean;
  kind: MiniFocusKind;
}

const live = (track: CallTrack | null): track is CallTrack => track !== null && !track.muted;

const focusOf = (participant: CallParticipant, kind: MiniFocusKind): MiniFocus => ({
  identity: participant.identity,
  isLocal: participant.isLocal,
  microphoneMuted: !participant.microphoneEnabled,
  kind,
});

export function pickMiniFocus(participants: readonly CallParticipant[], latchedSpeaker: string | null): MiniFocus | null {
  if (participants.length === 0) return null;
  const sharer = participants.find((participant) => live(participant.screenShare));
  if (sharer) return focusOf(sharer, 'screen');
  const remote = participants.filter((participant) => !participant.isLocal);
  const chosen =
    remote.find((participant) => participant.identity === latchedSpeaker) ??
    remote.find((participant) => live(participant.camera)) ??
    remote[0] ??
    participants[0]!;
  return focusOf(chosen, live(chosen.camera) ? 'camera' : 'avatar');
}

export const MINI_CELL = { width: 160, height: 96, gap: 8 } as const;
export const MINI_MAX_ITEMS = 4;

export function miniCapacity(size: { width: number; height: number } | null): number {
  if (!size) return 1;
  const columns = Math.max(1, Math.floor((size.width + MINI_CELL.gap) / (MINI_CELL.width + MINI_CELL.gap)));
  const rows = Math.max(1, Math.floor((size.height + MINI_CELL.gap) / (MINI_CELL.height + MINI_CELL.gap)));
  return Math.min(MINI_MAX_ITEMS, columns * rows);
}

export function miniHiddenCount(overflow: number, items: number): number {
  return Math.max(0, overflow - (items - 1));
}

// The docked card.
export const DOCKED_EDGE_PX = 16;
export const DOCKED_KEEP_INSIDE_PX = 8;
export const DOCKED_MIN = { width: 288, height: 224 } as const;
export const DOCKED_FALLBACK = { width: 304, height: 260 } as const;
export const RESIZE_STEP_PX = 8;
export const RESIZE_STEP_LARGE_PX = 24;

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Viewport {
  width: number;
  height: number;
}

// `box` is where the card is drawn without its drag offset.
export function clampDockedOffset(box: Box, offset: { x: number; y: number }, viewport: Viewport): { x: number; y: number } {
  const axis = (start: number, extent: number, room: number, value: number) => {
    const least = DOCKED_KEEP_INSIDE_PX - start;
    const most = room - DOCKED_KEEP_INSIDE_PX - (start + extent);
    if (least > most) return 0;
    return Math.min(most, Math.max(least, value));
  };
  return { x: axis(box.left, box.width, viewport.width, offset.x), y: axis(box.top, box.height, viewport.height, offset.y) };
}

// Resizing from the handle at the card's bottom start corner: the top edge and the far side stay,
// so a right-to-left card grows towards the right.
export function resizeDockedCard(box: Box, delta: { dx: number; dy: number }, viewport: Viewport, rtl: boolean): { width: number; height: number } {
  const widest = rtl ? viewport.width - box.left - DOCKED_EDGE_PX : box.left + box.width - DOCKED_EDGE_PX;
  const tallest = viewport.height - box.top - DOCKED_EDGE_PX;
  const bounded = (value: number, least: number, most: number) => Math.max(least, Math.min(Math.max(least, most), value));
  return {
    width: bounded(box.width + (rtl ? delta.dx : -delta.dx), DOCKED_MIN.width, widest),
    height: bounded(box.height + delta.dy, DOCKED_MIN.height, tallest),
  };
}

export function resizeKeyDelta(key: string, shift: boolean): { dx: number; dy: number } | null {
  const step = shift ? RESIZE_STEP_LARGE_PX : RESIZE_STEP_PX;
  switch (key) {
    case 'ArrowRight':
      return { dx: step, dy: 0 };
    case 'ArrowLeft':
      return { dx: -step, dy: 0 };
    case 'ArrowDown':
      return { dx: 0, dy: step };
    case 'ArrowUp':
      return { dx: 0, dy: -step };
    default:
      return null;
  }
}
