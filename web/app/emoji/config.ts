// The emoji configuration every renderer reads: which image set, where its files are, and how
// emoji are drawn.
import { createContext, useContext } from 'react';
import type { CandidateBuilder } from './candidates';
import { emojiAssetBaseOverride, emojiTheme } from './themes';

export interface EmojiConfig {
  theme: string;
  // Always ends with "/".
  assetBase: string;
  extension: string;
  size: number;
  enabled: boolean;
  className?: string;
  buildCandidates: CandidateBuilder;
}

export type EmojiConfigInput = Partial<EmojiConfig>;

const withSlash = (base: string) => (base.endsWith('/') ? base : `${base}/`);

export function resolveEmojiConfig(input: EmojiConfigInput = {}): EmojiConfig {
  const theme = input.theme === 'twemoji' ? 'twemoji' : 'apple';
  const preset = emojiTheme(theme);
  const base = input.assetBase?.trim() || emojiAssetBaseOverride() || preset.assetBase;
  return {
    theme,
    assetBase: withSlash(base),
    extension: input.extension ?? '.png',
    size: input.size ?? 20,
    enabled: input.enabled ?? true,
    ...(input.className !== undefined ? { className: input.className } : {}),
    buildCandidates: input.buildCandidates ?? preset.buildCandidates,
  };
}

export const DEFAULT_EMOJI_CONFIG: EmojiConfig = resolveEmojiConfig();

export const EmojiContext = createContext<EmojiConfig>(DEFAULT_EMOJI_CONFIG);
EmojiContext.displayName = 'EmojiContext';

export function useEmojiConfig(): EmojiConfig {
  return useContext(EmojiContext);
}
