// What plays now, application-wide, and the one player that the audio host registers.
import { atom, getDefaultStore } from 'jotai';
import type { PlaybackSpeed } from './audio-rules';

export interface Track {
  id: string;
  src: string;
  title: string;
  subtitle: string;
  category: 'voice' | 'audio';
  duration: number;
  conversationId: string | null;
  messageId: string | null;
  startAt: number;
}

export const currentTrackAtom = atom<Track | null>(null);
export const positionAtom = atom(0);
export const playingAtom = atom(false);
export const probedDurationAtom = atom(0);
export const speedAtom = atom<PlaybackSpeed>(1);
export const playbackFailedAtom = atom(false);

export interface AudioPlayerOperations {
  play(): void;
  pause(): void;
  toggle(): void;
  seekTo(seconds: number): void;
  skip(seconds: number): void;
  setSpeed(speed: PlaybackSpeed): void;
}

let registered: AudioPlayerOperations | null = null;

// The host that mounts last owns playback; an older host unregisters only itself.
export function registerAudioPlayer(operations: AudioPlayerOperations): () => void {
  registered = operations;
  return () => {
    if (registered === operations) registered = null;
  };
}

export const audioPlayer = (): AudioPlayerOperations | null => registered;

export const pauseNowPlaying = () => registered?.pause();

// A new track, or the same one again from a new address or time.
export function startTrack(track: Track, store = getDefaultStore()) {
  store.set(positionAtom, track.startAt);
  store.set(probedDurationAtom, 0);
  store.set(playbackFailedAtom, false);
  store.set(currentTrackAtom, track);
}

export const stopTrack = (store = getDefaultStore()) => store.set(currentTrackAtom, null);
