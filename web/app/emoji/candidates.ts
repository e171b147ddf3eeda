// File names to try for one emoji, best first, per image set. Image sets name their files by the
// emoji's code points in lower-case hexadecimal joined by "-", but disagree on whether the
// variation selector VS16 is part of the name, so a few spellings are tried in turn.
import { BoundedCache } from './bounded-cache';
import { identityOf } from './identity';

export type CandidateBuilder = (emoji: string) => readonly string[];

const VS16 = 0xfe0f;
const isSkinTone = (codePoint: number) => codePoint >= 0x1f3fb && codePoint <= 0x1f3ff;
const EMOJI = /\p{Emoji}/u;
const PRESENTATION = /\p{Emoji_Presentation}/u;

const codePointsOf = (text: string) => Array.from(text, (character) => character.codePointAt(0) ?? 0);

// VS16 after every emoji that is not shown as emoji by default, unless a skin tone follows it.
function qualified(points: readonly number[]): number[] {
  const bare = points.filter((point) => point !== VS16);
  const result: number[] = [];
  bare.forEach((point, index) => {
    result.push(point);
    const character = String.fromCodePoint(point);
    const next = bare[index + 1];
    if (EMOJI.test(character) && !PRESENTATION.test(character) && !(next !== undefined && isSkinTone(next))) result.push(VS16);
  });
  return result;
}

function unique(names: string[]): string[] {
  return [...new Set(names.filter((name) => name !== ''))];
}

const hexName = (pad: number) => (points: readonly number[]) =>
  points.map((point) => point.toString(16).padStart(pad, '0')).join('-');

const padded = hexName(4);
const unpadded = hexName(1);

export const appleCandidates: CandidateBuilder = (emoji) => {
  const points = codePointsOf(emoji);
  const hasVs16 = points.includes(VS16);
  const names = [padded(qualified(points)), padded(points)];
  if (!hasVs16 && points.length === 1) names.push(padded([...points, VS16]));
  if (hasVs16) names.push(padded(points.filter((point) => point !== VS16)));
  if (points.some(isSkinTone)) {
    const rest = points.filter((point) => !isSkinTone(point));
    if (rest.some((point) => point !== VS16)) {
      names.push(padded(qualified(rest)), padded(rest), padded(rest.filter((point) => point !== VS16)));
    }
  }
  return unique(names);
};

export const twemojiCandidates: CandidateBuilder = (emoji) => {
  const points = codePointsOf(emoji);
  const withoutVs16 = points.filter((point) => point !== VS16);
  return unique([unpadded(withoutVs16.length > 0 ? withoutVs16 : points), unpadded(points)]);
};

export const CANDIDATE_CACHE_CAPACITY = 4096;
const candidateCache = new BoundedCache<string, readonly string[]>(CANDIDATE_CACHE_CAPACITY);

export function emojiCandidates(builder: CandidateBuilder, emoji: string): readonly string[] {
  const key = `${identityOf(builder)}\u0000${emoji}`;
  const cached = candidateCache.get(key);
  if (cached) return cached;
  const names = Object.freeze([...builder(emoji)]);
  candidateCache.set(key, names);
  return names;
}
