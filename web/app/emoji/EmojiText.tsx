// Plain text with its emoji drawn as images, optionally shortened by code points.
import { createElement, type ElementType } from 'react';
import { EmojiRenderer } from './EmojiRenderer';
import { shortenByCodePoints } from './shorten';
import { tokenizeEmojiText } from './tokenize';

export interface EmojiTextProps {
  text: string | null | undefined;
  maxLength?: number;
  ellipsis?: string;
  fallback?: string;
  className?: string;
  as?: ElementType;
}

export function EmojiText({ text, maxLength, ellipsis = '', fallback = '', className, as = 'span' }: EmojiTextProps) {
  const { text: short, shortened } = shortenByCodePoints(text ?? '', maxLength);
  const shown = short.trim() === '' ? fallback : shortened ? `${short}${ellipsis}` : short;
  if (shown === '') return null;
  const children = tokenizeEmojiText(shown).map((token) =>
    token.type === 'text' ? token.value : <EmojiRenderer key={token.start} emoji={token.value} scale="1.25em" />,
  );
  return createElement(as, { className }, ...children);
}
