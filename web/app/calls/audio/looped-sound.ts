// A looped sound that starts and stops; stopping pauses and rewinds it.
export interface LoopedSound {
  play(): Promise<void>;
  stop(): void;
}

export function createLoopedSound(address: string): LoopedSound {
  const audio = new Audio(address);
  audio.loop = true;
  audio.preload = 'auto';
  return {
    // Some engines answer play() without a promise.
    play: async () => {
      await audio.play();
    },
    stop: () => {
      audio.pause();
      audio.currentTime = 0;
    },
  };
}

export const RING_SOUND_ADDRESS = '/assets/incoming-call.mp3';
export const RINGBACK_SOUND_ADDRESS = '/assets/ringtone.mp3';
