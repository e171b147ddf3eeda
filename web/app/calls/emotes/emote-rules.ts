// Emotes: one of ten emoji sent to everybody in the room as a small lossy data message, capped
// at both ends so that nobody can flood the others' screens.
export const EMOTE_TOPIC = 'emote';
export const emoteChoices = ['👍', '🎉', '❤️', '😂', '😮', '😢', '🤔', '👏', '👎', '🔥'] as const;
export type Emote = (typeof emoteChoices)[number];

export const EMOTE_MAX_BYTES = 256;
export const EMOTE_SEND_SPACING_MS = 500;
export const EMOTE_BUCKET_CAPACITY = 5;
export const EMOTE_REFILL_MS = 400;
export const LIVE_EMOTE_LIMIT = 30;
export const LIVE_EMOTE_MS = 3000;

const choices: ReadonlySet<string> = new Set(emoteChoices);

export function encodeEmote(emoji: Emote): Uint8Array {
  return new TextEncoder().encode(JSON.stringify({ v: 1, emoji }));
}

export function decodeEmote(bytes: Uint8Array): Emote | null {
  if (bytes.byteLength > EMOTE_MAX_BYTES) return null;
  let value: unknown;
  try {
    value = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const { v, emoji } = value as { v?: unknown; emoji?: unknown };
  return v === 1 && typeof emoji === 'string' && choices.has(emoji) ? (emoji as Emote) : null;
}

export interface EmoteBucket {
  tokens: number;
  at: number;
}

export function takeEmoteToken(bucket: EmoteBucket | undefined, now: number): { bucket: EmoteBucket; admitted: boolean } {
  const start = bucket ?? { tokens: EMOTE_BUCKET_CAPACITY, at: now };
  const tokens = Math.min(EMOTE_BUCKET_CAPACITY, start.tokens + Math.max(0, now - start.at) / EMOTE_REFILL_MS);
  if (tokens < 1) return { bucket: { tokens, at: now }, admitted: false };
  return { bucket: { tokens: tokens - 1, at: now }, admitted: true };
}

export interface LiveEmote {
  id: string;
  emoji: Emote;
  identity: string;
}

// The burst around one emote, fixed by its id so that every render draws the same particles.
const PARTICLE_X = [-36, -20, -7, 7, 20, 36, -12];
const PARTICLE_Y = [135, 165, 190, 150, 175, 140, 160];
const PARTICLE_SIZE = [19, 23, 25, 21, 24, 18, 22];

export interface EmoteParticle {
  x: number;
  y: number;
  rotate: number;
  delay: number;
  duration: number;
  size: number;
}

export function stringHash(text: string): number {
  let hash = 0;
  for (let index = 0; index < text.length; index += 1) hash = (Math.imul(hash, 31) + text.charCodeAt(index)) | 0;
  return hash;
}

const round = (value: number, digits: number) => Math.round(value * 10 ** digits) / 10 ** digits;

export function emoteParticles(id: string): EmoteParticle[] {
  const hash = stringHash(id);
  const random = (j: number) => {
    const x = Math.sin(hash + j) * 10000;
    return x - Math.floor(x);
  };
  return PARTICLE_SIZE.map((size, k) => {
    const [a, b, c] = [random(3 * k), random(3 * k + 1), random(3 * k + 2)];
    return {
      x: Math.round(PARTICLE_X[k]! + (a - 0.5) * 14),
      y: -Math.round(PARTICLE_Y[k]! + (b - 0.5) * 18),
      rotate: Math.round((c - 0.5) * 34),
      delay: round(k * 0.02 + a * 0.025, 3),
      duration: round(1.85 + b * 0.18, 2),
      size,
    };
  });
}
