// Provides the emoji configuration and, once per document, the capturing image listeners that
// move an emoji of rewritten HTML (class "msg-emoji-img") to its next file when one fails and
// mark a file that loads. The listeners always read the latest configuration.
import { useEffect, useMemo, useRef, type ReactNode } from 'react';
import { EmojiContext, resolveEmojiConfig, type EmojiConfig, type EmojiConfigInput } from './config';
import { reportEmojiImageError, reportEmojiImageLoad } from './resolution';
import { nativeEmojiSpan } from './native-emoji';

export const EMOJI_HTML_IMAGE_CLASS = 'msg-emoji-img';

function handleImageEvent(event: Event, config: EmojiConfig): void {
  const image = event.target;
  if (!(image instanceof HTMLImageElement) || !image.classList.contains(EMOJI_HTML_IMAGE_CLASS)) return;
  const emoji = image.dataset.emoji ?? '';
  if (event.type === 'load') {
    reportEmojiImageLoad(image.currentSrc || image.src, emoji);
    return;
  }
  const next = reportEmojiImageError(config, emoji, Number(image.dataset.emojiIndex));
  if (next.kind === 'asset') {
    image.dataset.emojiIndex = String(next.index);
    image.src = next.url;
  } else {
    image.replaceWith(nativeEmojiSpan(image.ownerDocument, emoji));
  }
}

export function EmojiConfigProvider({ children, ...input }: EmojiConfigInput & { children?: ReactNode }) {
  const { theme, assetBase, extension, size, enabled, className, buildCandidates } = input;
  const config = useMemo(
    () =>
      resolveEmojiConfig({
        ...(theme !== undefined ? { theme } : {}),
        ...(assetBase !== undefined ? { assetBase } : {}),
        ...(extension !== undefined ? { extension } : {}),
        ...(size !== undefined ? { size } : {}),
        ...(enabled !== undefined ? { enabled } : {}),
        ...(className !== undefined ? { className } : {}),
        ...(buildCandidates !== undefined ? { buildCandidates } : {}),
      }),
    [theme, assetBase, extension, size, enabled, className, buildCandidates],
  );
  const latest = useRef(config);
  latest.current = config;

  useEffect(() => {
    const listener = (event: Event) => handleImageEvent(event, latest.current);
    document.addEventListener('error', listener, true);
    document.addEventListener('load', listener, true);
    return () => {
      document.removeEventListener('error', listener, true);
      document.removeEventListener('load', listener, true);
    };
  }, [config]);

  return <EmojiContext.Provider value={config}>{children}</EmojiContext.Provider>;
}
