// The incoming ring plays in one tab only: the tab that gets the ring-leader lock without
// waiting plays it and holds the lock until the sound stops.
import { useEffect } from 'react';
import { createLoopedSound, RING_SOUND_ADDRESS, type LoopedSound } from './looped-sound';

export const RING_LEADER_LOCK = 'qiro-ring-leader';

// This tab's claim on the lock. A sound that stops and starts again at once (a re-render) keeps
// the claim instead of losing the lock to its own earlier request.
export class RingLeadership {
  readonly #locks: Pick<LockManager, 'request'> | undefined;
  #claim: Promise<boolean> | null = null;
  #release: (() => void) | null = null;
  #users = 0;
  #letGo: ReturnType<typeof setTimeout> | null = null;

  constructor(locks: Pick<LockManager, 'request'> | undefined) {
    this.#locks = locks;
  }

  acquire(): Promise<boolean> {
    this.#users += 1;
    if (this.#letGo !== null) clearTimeout(this.#letGo);
    this.#letGo = null;
    if (!this.#locks) return Promise.resolve(true);
    this.#claim ??= new Promise<boolean>((granted) => {
      this.#locks!
        .request(RING_LEADER_LOCK, { ifAvailable: true }, (lock) => {
          if (!lock || this.#users === 0) {
            this.#claim = null;
            granted(false);
            return undefined;
          }
          granted(true);
          return new Promise<void>((release) => (this.#release = release));
        })
        .catch(() => {
          this.#claim = null;
          granted(false);
        });
    });
    return this.#claim;
  }

  // Let go on the next turn, so that a start in the same turn keeps the claim.
  release(): void {
    this.#users = Math.max(0, this.#users - 1);
    if (this.#users > 0 || this.#letGo !== null) return;
    this.#letGo = setTimeout(() => {
      this.#letGo = null;
      if (this.#users > 0 || !this.#release) return;
      this.#release();
      this.#release = null;
      this.#claim = null;
    }, 0);
  }
}

export interface RingSoundEnvironment {
  leadership: RingLeadership;
  createSound(): LoopedSound;
}

let browserLeadership: RingLeadership | null = null;

const browserEnvironment = (): RingSoundEnvironment => {
  browserLeadership ??= new RingLeadership(typeof navigator !== 'undefined' ? navigator.locks : undefined);
  return { leadership: browserLeadership, createSound: () => createLoopedSound(RING_SOUND_ADDRESS) };
};

// Returns the stop of this play. Playback failures (a refused autoplay) are ignored.
export function playRingOnce(environment: RingSoundEnvironment): () => void {
  let stopped = false;
  let sound: LoopedSound | null = null;
  void environment.leadership.acquire().then((leader) => {
    if (!leader || stopped) return;
    sound = environment.createSound();
    sound.play().catch(() => undefined);
  });
  return () => {
    stopped = true;
    sound?.stop();
    environment.leadership.release();
  };
}

export function useRingSound(playing: boolean, environment: () => RingSoundEnvironment = browserEnvironment): void {
  useEffect(() => {
    if (!playing) return;
    return playRingOnce(environment());
  }, [playing, environment]);
}
