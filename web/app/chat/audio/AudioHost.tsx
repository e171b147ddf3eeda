// The panel's one audio element: it plays the current track, so one thing plays at a time and
// playback goes on across conversations and pages.
import { useAtomValue, useStore } from 'jotai';
import { useEffect, useRef, type ReactNode } from 'react';
import { currentTrackAtom, playbackFailedAtom, playingAtom, positionAtom, probedDurationAtom, registerAudioPlayer, speedAtom, stopTrack } from './now-playing';

type Store = ReturnType<typeof useStore>;

function playElement(audio: HTMLAudioElement, store: Store) {
  audio.play().catch((error: unknown) => {
    // A play cut short by a new source or a pause is no failure.
    if ((error as { name?: unknown } | null)?.name !== 'AbortError') store.set(playbackFailedAtom, true);
  });
}

function applySpeed(audio: HTMLAudioElement, rate: number) {
  audio.defaultPlaybackRate = rate;
  audio.playbackRate = rate;
}

export function AudioHost({ children }: { children: ReactNode }) {
  const ref = useRef<HTMLAudioElement>(null);
  const store = useStore();
  const track = useAtomValue(currentTrackAtom);
  const speed = useAtomValue(speedAtom);

  useEffect(() => {
    const element = () => ref.current;
    const play = () => {
      const audio = element();
      if (audio) playElement(audio, store);
    };
    const seekTo = (seconds: number) => {
      const audio = element();
      if (!audio) return;
      const end = Number.isFinite(audio.duration) && audio.duration > 0 ? audio.duration : Number.POSITIVE_INFINITY;
      const time = Math.min(end, Math.max(0, seconds));
      audio.currentTime = time;
      store.set(positionAtom, time);
    };
    const unregister = registerAudioPlayer({
      play,
      pause: () => element()?.pause(),
      toggle: () => (element()?.paused ? play() : element()?.pause()),
      seekTo,
      skip: (seconds) => seekTo((element()?.currentTime ?? 0) + seconds),
      setSpeed: (next) => store.set(speedAtom, next),
    });
    // Leaving the panel (signing out) ends the track, so the next sign-in does not resume it.
    return () => {
      unregister();
      stopTrack(store);
    };
  }, [store]);

  useEffect(() => {
    const audio = ref.current;
    if (!audio) return;
    if (!track) {
      // Without a source the element lets go of the stream.
      audio.pause();
      audio.removeAttribute('src');
      audio.load();
      store.set(playingAtom, false);
      return;
    }
    audio.src = track.src;
    applySpeed(audio, store.get(speedAtom));
    if (track.startAt) audio.currentTime = track.startAt;
    playElement(audio, store);
  }, [track, store]);

  useEffect(() => {
    const audio = ref.current;
    if (audio) applySpeed(audio, speed);
  }, [speed]);

  const current = () => store.get(currentTrackAtom) !== null;
  return (
    <>
      {children}
      <audio
        ref={ref}
        preload="metadata"
        hidden
        data-slot="chat-audio-element"
        onLoadedMetadata={(event) => {
          const { duration } = event.currentTarget;
          if (Number.isFinite(duration) && duration > 0) store.set(probedDurationAtom, duration);
        }}
        onPlay={() => {
          store.set(playbackFailedAtom, false);
          store.set(playingAtom, true);
        }}
        onPause={() => store.set(playingAtom, false)}
        onTimeUpdate={(event) => current() && store.set(positionAtom, event.currentTarget.currentTime)}
        onEnded={(event) => {
          store.set(playingAtom, false);
          store.set(positionAtom, 0);
          event.currentTarget.currentTime = 0;
        }}
        onError={() => current() && store.set(playbackFailedAtom, true)}
      />
    </>
  );
}
