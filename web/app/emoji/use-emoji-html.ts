// The emoji rewriting of an already sanitised HTML body, memoised per configuration and input.
import { useMemo } from 'react';
import { useEmojiConfig } from './config';
import { rewriteEmojiHtml } from './emoji-html';

export function useEmojiHtml(html: string): string {
  const config = useEmojiConfig();
  return useMemo(() => rewriteEmojiHtml(config, html), [config, html]);
}
