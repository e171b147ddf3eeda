// The emoji image sets. Both names are served from the application's own copy of one open-licence
// set (the Twitter emoji images of emoji-datasource-twitter, CC-BY 4.0), which the build places
// under /assets/emoji/; nothing is fetched from a public service. VITE_EMOJI_ASSET_BASE may point
// every set at another folder.
import { appleCandidates, twemojiCandidates, type CandidateBuilder } from './candidates';

export type EmojiThemeName = 'apple' | 'twemoji';

export interface EmojiTheme {
  assetBase: string;
  buildCandidates: CandidateBuilder;
}

export const EMOJI_ASSET_FOLDER = '/assets/emoji/';

export const EMOJI_THEMES: Readonly<Record<EmojiThemeName, EmojiTheme>> = {
  apple: { assetBase: `${EMOJI_ASSET_FOLDER}64/`, buildCandidates: appleCandidates },
  twemoji: { assetBase: `${EMOJI_ASSET_FOLDER}64/`, buildCandidates: twemojiCandidates },
};

export function emojiTheme(name: string | undefined): EmojiTheme {
  return name === 'twemoji' ? EMOJI_THEMES.twemoji : EMOJI_THEMES.apple;
}

export function emojiAssetBaseOverride(): string {
  return (import.meta.env?.VITE_EMOJI_ASSET_BASE ?? '').trim();
}
