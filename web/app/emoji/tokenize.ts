// Splits a text into text and emoji tokens by the emoji pattern of emoji-regex (keycaps,
// presentation and modifier sequences, flags, ZWJ sequences). Lists are frozen and cached, so the
// many short texts of message and conversation lists are split once and shared.
import emojiRegex from 'emoji-regex';
import { BoundedCache } from './bounded-cache';
import { identityOf } from './identity';

export interface TextToken {
  type: 'text' | 'emoji';
  value: string;
  // Offsets in UTF-16 code units into the source text.
  start: number;
  end: number;
}

export type TokenList = readonly Readonly<TextToken>[];

export const TOKEN_CACHE_CAPACITY = 500;
const tokenCache = new BoundedCache<string, TokenList>(TOKEN_CACHE_CAPACITY);

// The rule set every caller uses unless it brings its own pattern.
export const EMOJI_PATTERN: RegExp = emojiRegex();

function textToken(text: string, start: number, end: number): Readonly<TextToken> {
  return Object.freeze({ type: 'text' as const, value: text.slice(start, end), start, end });
}

function split(text: string, pattern: RegExp): TokenList {
  const tokens: Readonly<TextToken>[] = [];
  const matcher = new RegExp(pattern.source, pattern.flags.includes('g') ? pattern.flags : `${pattern.flags}g`);
  let last = 0;
  for (let match = matcher.exec(text); match !== null; match = matcher.exec(text)) {
    if (match[0] === '') {
      matcher.lastIndex += 1;
      continue;
    }
    if (match.index > last) tokens.push(textToken(text, last, match.index));
    tokens.push(Object.freeze({ type: 'emoji' as const, value: match[0], start: match.index, end: match.index + match[0].length }));
    last = match.index + match[0].length;
  }
  if (last < text.length) tokens.push(textToken(text, last, text.length));
  return Object.freeze(tokens);
}

export function tokenizeEmojiText(text: string, pattern: RegExp = EMOJI_PATTERN): TokenList {
  const key = `${identityOf(pattern)} ${text}`;
  const cached = tokenCache.get(key);
  if (cached) return cached;
  const tokens = split(text, pattern);
  tokenCache.set(key, tokens);
  return tokens;
}

// Emoji matches of a text, uncached (for one-off questions such as isSingleEmoji).
export function emojiMatches(text: string): string[] {
  return Array.from(text.matchAll(new RegExp(EMOJI_PATTERN.source, 'g')), (match) => match[0]).filter(Boolean);
}
