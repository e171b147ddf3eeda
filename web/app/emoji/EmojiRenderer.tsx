// One emoji, as its image or, when no file is left to try or emoji images are off, as the
// character itself.
import { useCallback, useSyncExternalStore, type CSSProperties } from 'react';
import { cn } from '../kit/cn';
import { useEmojiConfig } from './config';
import { emojiResolution, reportEmojiImageError, reportEmojiImageLoad, subscribeEmoji } from './resolution';

export interface EmojiRendererProps {
  emoji: string;
  size?: number;
  // A CSS length for the box ("1.25em"); the size in pixels otherwise.
  scale?: string;
  label?: string;
  decorative?: boolean;
  className?: string;
  style?: CSSProperties;
}

export function EmojiRenderer({ emoji, size, scale, label, decorative = false, className, style }: EmojiRendererProps) {
  const config = useEmojiConfig();
  const subscribe = useCallback((listener: () => void) => subscribeEmoji(emoji, listener), [emoji]);
  const resolution = useSyncExternalStore(subscribe, () => emojiResolution(config, emoji));
  const pixels = size ?? config.size;
  const box = scale ?? `${pixels}px`;
  const name = label ?? emoji;

  if (!config.enabled || resolution.kind === 'native') {
    return (
      <span
        className={cn('emoji emoji--native', config.className, className)}
        data-emoji={emoji}
        {...(decorative ? { 'aria-hidden': true } : { role: 'img', 'aria-label': name })}
        style={{ display: 'inline-block', width: box, height: box, lineHeight: box, fontSize: box, textAlign: 'center', ...style }}
      >
        {emoji}
      </span>
    );
  }
  return (
    <img
      className={cn('emoji emoji--image', config.className, className)}
      data-emoji={emoji}
      src={resolution.url}
      alt={decorative ? '' : name}
      {...(decorative ? { 'aria-hidden': true } : {})}
      width={pixels}
      height={pixels}
      loading="lazy"
      decoding="async"
      draggable={false}
      style={{ display: 'inline-block', width: box, height: box, verticalAlign: '-0.15em', ...style }}
      onLoad={() => reportEmojiImageLoad(resolution.url, emoji)}
      onError={() => reportEmojiImageError(config, emoji, resolution.index)}
    />
  );
}
