// The ringback of an outgoing call. A start the browser refuses (autoplay) waits for the next
// pointer or key press anywhere in the window and tries once more.
import { useEffect } from 'react';
import { createLoopedSound, RINGBACK_SOUND_ADDRESS, type LoopedSound } from './looped-sound';

export function playRingback(sound: LoopedSound, target: Pick<Window, 'addEventListener' | 'removeEventListener'>): () => void {
  let started = false;
  let stopped = false;
  const retry = () => {
    detach();
    if (!stopped) void sound.play().then(() => void (started = true), () => undefined);
  };
  const detach = () => {
    target.removeEventListener('pointerdown', retry);
    target.removeEventListener('keydown', retry);
  };
  sound.play().then(
    () => void (started = true),
    () => {
      if (started || stopped) return;
      target.addEventListener('pointerdown', retry, { once: true });
      target.addEventListener('keydown', retry, { once: true });
    },
  );
  return () => {
    stopped = true;
    detach();
    sound.stop();
  };
}

export function useRingbackSound(playing: boolean): void {
  useEffect(() => {
    if (!playing) return;
    return playRingback(createLoopedSound(RINGBACK_SOUND_ADDRESS), window);
  }, [playing]);
}
