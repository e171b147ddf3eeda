// Which file shows an emoji under an asset base, for the life of the page. The first candidate is
// tried first; a failed load moves on to the next one and finally to the native character, so
// each failing file is tried once. Subscribers of one emoji hear of its change at once; global
// subscribers at most once per microtask, however many images settle in one turn.
import { emojiCandidates } from './candidates';
import type { EmojiConfig } from './config';

export type EmojiResolution = { kind: 'native' } | { kind: 'asset'; url: string; index: number };

type Listener = () => void;

const resolutions = new Map<string, EmojiResolution>();
const imageStates = new Map<string, 'pending' | 'ok'>();
const emojiListeners = new Map<string, Set<Listener>>();
const globalListeners = new Set<Listener>();
let globalAnnouncementQueued = false;

const keyOf = (assetBase: string, emoji: string) => `${assetBase}\u0000${emoji}`;

function resolutionAt(config: EmojiConfig, emoji: string, index: number): EmojiResolution {
  const candidate = emojiCandidates(config.buildCandidates, emoji)[index];
  return candidate === undefined ? { kind: 'native' } : { kind: 'asset', url: `${config.assetBase}${candidate}${config.extension}`, index };
}

function announce(emoji: string): void {
  for (const listener of emojiListeners.get(emoji) ?? []) listener();
  if (globalAnnouncementQueued) return;
  globalAnnouncementQueued = true;
  queueMicrotask(() => {
    globalAnnouncementQueued = false;
    for (const listener of [...globalListeners]) listener();
  });
}

export function emojiResolution(config: EmojiConfig, emoji: string): EmojiResolution {
  const key = keyOf(config.assetBase, emoji);
  let resolution = resolutions.get(key);
  if (!resolution) {
    resolution = resolutionAt(config, emoji, 0);
    resolutions.set(key, resolution);
  }
  return resolution;
}

// An image of candidate `index` failed; a report about a candidate already left behind is ignored.
export function reportEmojiImageError(config: EmojiConfig, emoji: string, index: number): EmojiResolution {
  const current = emojiResolution(config, emoji);
  if (current.kind !== 'asset' || current.index !== index) return current;
  imageStates.delete(current.url);
  const next = resolutionAt(config, emoji, index + 1);
  resolutions.set(keyOf(config.assetBase, emoji), next);
  announce(emoji);
  return next;
}

export function reportEmojiImageLoad(url: string, emoji: string): void {
  if (imageStates.get(url) === 'ok') return;
  imageStates.set(url, 'ok');
  announce(emoji);
}

// The address of the emoji's image once it is known to load; until then an image is preloaded
// (once) and nothing is answered.
export function resolveEmojiImageUrl(config: EmojiConfig, emoji: string): string | null {
  if (!config.enabled) return null;
  const resolution = emojiResolution(config, emoji);
  if (resolution.kind === 'native') return null;
  const state = imageStates.get(resolution.url);
  if (state === 'ok') return resolution.url;
  if (state === 'pending') return null;
  imageStates.set(resolution.url, 'pending');
  const image = new Image();
  image.decoding = 'async';
  image.onload = () => reportEmojiImageLoad(resolution.url, emoji);
  image.onerror = () => reportEmojiImageError(config, emoji, resolution.index);
  image.src = resolution.url;
  return null;
}

export function subscribeEmoji(emoji: string, listener: Listener): () => void {
  let listeners = emojiListeners.get(emoji);
  if (!listeners) {
    listeners = new Set();
    emojiListeners.set(emoji, listeners);
  }
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) emojiListeners.delete(emoji);
  };
}

export function subscribeAllEmoji(listener: Listener): () => void {
  globalListeners.add(listener);
  return () => globalListeners.delete(listener);
}
