// The incoming ring plays in one tab only: the tab that gets the ring-leader lock without
// waiting plays it and holds the lock until the sound stops.
import { useEffect } from 'react';
import { createLoopedSound, RING_SOUND_ADDRESS, type LoopedSound } from './looped-sound';

export const RING_LEADER_LOCK = 'qiro-ring-leader';

export interface RingSoundEnvironment {
  locks: Pick<LockManager, 'request'> | undefined;
  createSound(): LoopedSound;
}

const browserEnvironment = (): RingSoundEnvironment => ({
  locks: typeof navigator !== 'undefined' ? navigator.locks : undefined,
  createSound: () => createLoopedSound(RING_SOUND_ADDRESS),
});

// Returns the stop of this play.
export function playRingOnce(environment: RingSoundEnvironment): () => void {
  let stopped = false;
  let sound: LoopedSound | null = null;
  const start = () => {
    sound = environment.createSound();
    sound.play().catch(() => undefined);
  };
  if (!environment.locks) {
    start();
    return () => {
      stopped = true;
      sound?.stop();
    };
  }
  let release: () => void = () => undefined;
  const held = new Promise<void>((resolve) => (release = resolve));
  environment.locks
    .request(RING_LEADER_LOCK, { ifAvailable: true }, (lock) => {
      if (!lock || stopped) return undefined;
      start();
      return held;
    })
    .catch(() => undefined);
  return () => {
    stopped = true;
    sound?.stop();
    release();
  };
}

export function useRingSound(playing: boolean, environment: () => RingSoundEnvironment = browserEnvironment): void {
  useEffect(() => {
    if (!playing) return;
    return playRingOnce(environment());
  }, [playing, environment]);
}
