// Paragraph directions of the right-to-left interface. The first strong character decides a
// list item; a paragraph with letters is left to the browser ("auto"), which reads it the same
// way, while a mention or an emoji short code stays right to left whatever follows.
export type TextDirection = 'rtl' | 'ltr' | 'auto';

const STRONG_RTL = /[\p{Script=Arabic}\p{Script=Hebrew}\p{Script=Thaana}\p{Script=Syriac}\p{Script=Nko}]/u;
const LETTER = /\p{L}/u;

const startsWithMentionOrShortCode = (text: string) => text.startsWith('@') || text.startsWith(':');

export function paragraphDirection(text: string, fallback: string | null = 'rtl'): TextDirection {
  const trimmed = text.trim();
  if (trimmed === '') return asDirection(fallback);
  if (startsWithMentionOrShortCode(trimmed)) return 'rtl';
  if (LETTER.test(trimmed)) return 'auto';
  return asDirection(fallback);
}

export function listItemDirection(text: string, fallback: string | null = 'rtl'): 'rtl' | 'ltr' {
  const trimmed = text.trim();
  if (startsWithMentionOrShortCode(trimmed)) return 'rtl';
  for (const character of trimmed) {
    if (STRONG_RTL.test(character)) return 'rtl';
    if (LETTER.test(character)) return 'ltr';
  }
  return fallback === 'ltr' ? 'ltr' : 'rtl';
}

// A stored `dir` other than the three HTML values reads as right to left.
export function asDirection(value: string | null | undefined): TextDirection {
  return value === 'ltr' || value === 'auto' ? value : 'rtl';
}
