// The bundled emoji catalogue (labels, categories, tags and the GitHub shortcodes), loaded the
// first time the picker or the ":" suggestion needs it.
export interface EmojiEntry {
  unicode: string;
  label: string;
  group: number;
  shortcodes: string[];
  tags: string[];
}

export const TOP_EMOJI_SHORTCODES = ['joy', 'heart', 'heart_eyes', 'rofl', 'sob', 'pray', 'fire', 'thumbsup', 'tada', 'blush'];
export const EMOJI_SUGGESTION_LIMIT = 10;
export const EMOJI_GROUP_KEYS = [
  'smileys-emotion', 'people-body', 'component', 'animals-nature', 'food-drink', 'travel-places', 'activities', 'objects', 'symbols', 'flags',
];

let loading: Promise<EmojiEntry[]> | null = null;

export function loadEmojiCatalogue(): Promise<EmojiEntry[]> {
  loading ??= Promise.all([import('emojibase-data/en/compact.json'), import('emojibase-data/en/shortcodes/github.json')]).then(
    ([compact, github]) => {
      const codes = github.default as Record<string, string | string[]>;
      return (compact.default as { unicode: string; label: string; group?: number; hexcode: string; tags?: string[] }[])
        .filter((entry) => entry.group !== undefined && entry.group !== 2)
        .map((entry) => {
          const shortcodes = codes[entry.hexcode];
          return {
            unicode: entry.unicode,
            label: entry.label,
            group: entry.group!,
            shortcodes: shortcodes === undefined ? [] : Array.isArray(shortcodes) ? shortcodes : [shortcodes],
            tags: entry.tags ?? [],
          };
        });
    },
  );
  return loading;
}

export function emojiSuggestions(catalogue: readonly EmojiEntry[], query: string): EmojiEntry[] {
  const needle = query.toLowerCase();
  if (!needle) {
    return TOP_EMOJI_SHORTCODES.flatMap((code) => catalogue.filter((entry) => entry.shortcodes.includes(code)).slice(0, 1));
  }
  return catalogue
    .filter((entry) => entry.shortcodes.some((code) => code.startsWith(needle)) || entry.tags.some((tag) => tag.startsWith(needle)))
    .slice(0, EMOJI_SUGGESTION_LIMIT);
}

export function searchEmoji(catalogue: readonly EmojiEntry[], query: string): EmojiEntry[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return [...catalogue];
  return catalogue.filter(
    (entry) => entry.label.includes(needle) || entry.shortcodes.some((code) => code.includes(needle)) || entry.tags.some((tag) => tag.includes(needle)),
  );
}
