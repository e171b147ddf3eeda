// The letters a phrase change scrambles through: Persian ones for a phrase in the Arabic block.
const PERSIAN_LETTERS = 'ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی';
const LATIN_LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz';
const ARABIC_BLOCK = /[\u0600-\u06ff]/;
const KEPT = new Set([' ', '\u200c']);

/**
 * The phrase at a share of its change (0…1): the first part, in proportion, as it is; every
 * other character but spaces and the zero-width non-joiner a random letter.
 */
export function scrambledPhrase(phrase: string, share: number, random: () => number = Math.random): string {
  const characters = Array.from(phrase);
  if (share >= 1) return phrase;
  const letters = ARABIC_BLOCK.test(phrase) ? PERSIAN_LETTERS : LATIN_LETTERS;
  const shown = Math.floor(characters.length * Math.max(0, share));
  return characters
    .map((character, index) => (index < shown || KEPT.has(character) ? character : letters[Math.floor(random() * letters.length)]))
    .join('');
}
