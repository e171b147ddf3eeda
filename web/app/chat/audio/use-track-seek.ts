// The seek rail's slider semantics: pointer scrubbing anywhere once pressed, and its keys.
import type { KeyboardEvent, PointerEvent, RefObject } from 'react';
import { formatTrackTime, pointerRatio, railKeyAction } from './audio-rules';
import { audioMessages as text } from './messages';

export interface TrackSeekOptions {
  railRef: RefObject<HTMLElement | null>;
  duration: number;
  position: number;
  disabled: boolean;
  scrubbing: boolean;
  setScrubbing: (scrubbing: boolean) => void;
  seekToRatio: (ratio: number) => void;
  toggle: () => void;
}

export function useTrackSeek({ railRef, duration, position, disabled, scrubbing, setScrubbing, seekToRatio, toggle }: TrackSeekOptions) {
  const seekAt = (clientX: number) => {
    const rail = railRef.current;
    if (rail) seekToRatio(pointerRatio(clientX, rail.getBoundingClientRect()));
  };
  const end = (event: PointerEvent<HTMLElement>) => {
    if (!scrubbing) return;
    if (event.currentTarget.hasPointerCapture(event.pointerId)) event.currentTarget.releasePointerCapture(event.pointerId);
    setScrubbing(false);
  };
  return {
    role: 'slider' as const,
    dir: 'ltr' as const,
    tabIndex: disabled ? -1 : 0,
    'aria-label': text.seek,
    'aria-disabled': disabled || undefined,
    'aria-valuemin': 0,
    'aria-valuemax': Math.round(duration),
    'aria-valuenow': Math.round(position),
    'aria-valuetext': formatTrackTime(position),
    onPointerDown: (event: PointerEvent<HTMLElement>) => {
      if (disabled || event.button !== 0) return;
      event.preventDefault();
      event.currentTarget.setPointerCapture(event.pointerId);
      setScrubbing(true);
      seekAt(event.clientX);
    },
    onPointerMove: (event: PointerEvent<HTMLElement>) => {
      if (scrubbing) seekAt(event.clientX);
    },
    onPointerUp: end,
    onPointerCancel: end,
    onKeyDown: (event: KeyboardEvent<HTMLElement>) => {
      if (disabled) return;
      const action = railKeyAction(event.key, position, duration);
      if (!action) return;
      event.preventDefault();
      if (action.kind === 'toggle') toggle();
      else seekToRatio(action.ratio);
    },
  };
}
