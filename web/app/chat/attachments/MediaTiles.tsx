// Image and video tiles: lazily loaded, falling back through their sources, with the BlurHash
// under them until the picture arrives.
import { PlayIcon } from 'lucide-react';
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import type { ChatAttachment } from '../../contracts/chat';
import { cn } from '../../kit/cn';
import { blurhashOf, fileUrlOf, formatDuration, imageSources, isUploading, isViewable, previewUrlOf, thumbnailUrlOf } from './attachment-rules';
import { BlurhashCanvas } from './BlurhashCanvas';
import { useRefreshableAttachment } from './fresh-attachment';

// The tile fills the box its caller sized (a lone tile, a hero or an album cell).
export interface TileProps {
  attachment: ChatAttachment;
  inAlbum: boolean;
  onOpen: () => void;
}

function TileButton({ attachment, onOpen, className, children }: Omit<TileProps, 'inAlbum'> & { className?: string; children: ReactNode }) {
  return (
    <button
      type="button"
      data-slot="attachment-tile"
      data-category={attachment.category}
      data-attachment-id={attachment.id}
      disabled={!isViewable(attachment)}
      aria-label={attachment.fileName}
      onClick={onOpen}
      className={cn('absolute inset-0 block overflow-hidden disabled:cursor-default', className)}
    >
      {children}
    </button>
  );
}

// After the last source failed, `onExhausted` may bring new ones.
function FallbackImage({ sources, alt, onExhausted }: { sources: readonly string[]; alt: string; onExhausted: () => void }) {
  const [tried, setTried] = useState(0);
  const [loaded, setLoaded] = useState(false);
  const source = sources[tried];
  useEffect(() => {
    if (sources.length > 0 && tried >= sources.length) onExhausted();
  }, [sources.length, tried, onExhausted]);
  const failed = useCallback(() => {
    setLoaded(false);
    setTried((index) => index + 1);
  }, []);
  // A cached picture can be complete before the handlers are attached.
  const check = useCallback(
    (image: HTMLImageElement | null) => {
      if (image?.complete) {
        if (image.naturalWidth === 0 && image.currentSrc) failed();
        else if (image.naturalWidth > 0) setLoaded(true);
      }
    },
    [failed],
  );
  if (!source) return null;
  return (
    <img
      key={source}
      ref={check}
      src={source}
      alt={alt}
      loading="lazy"
      decoding="async"
      draggable={false}
      onLoad={() => setLoaded(true)}
      onError={failed}
      className={cn('absolute inset-0 size-full object-cover transition-opacity duration-300', loaded ? 'opacity-100' : 'opacity-0')}
      data-loaded={loaded || undefined}
    />
  );
}

export function ImageAttachment({ attachment, inAlbum, onOpen }: TileProps) {
  const [shown, refresh] = useRefreshableAttachment(attachment);
  const sources = imageSources(shown, inAlbum);
  const hash = blurhashOf(attachment);
  return (
    <TileButton attachment={attachment} onOpen={onOpen} className="bg-muted">
      {hash && <BlurhashCanvas hash={hash} />}
      <FallbackImage key={sources.join('\n')} sources={sources} alt={attachment.fileName} onExhausted={refresh} />
    </TileButton>
  );
}

export function VideoAttachment({ attachment, onOpen }: TileProps) {
  const [shown, refresh] = useRefreshableAttachment(attachment);
  const source = previewUrlOf(shown) ?? fileUrlOf(shown);
  const duration = formatDuration(attachment.durationMs);
  return (
    <TileButton attachment={attachment} onOpen={onOpen} className="bg-neutral-900">
      {source && <video src={source} poster={thumbnailUrlOf(shown) ?? undefined} onError={refresh} preload="metadata" muted playsInline tabIndex={-1} className="pointer-events-none absolute inset-0 size-full object-cover" />}
      {!isUploading(attachment) && (
        <span className="absolute inset-0 grid place-items-center">
          <span className="grid size-11 place-items-center rounded-full bg-black/55 text-white">
            <PlayIcon className="size-5 fill-current" aria-hidden="true" />
          </span>
        </span>
      )}
      {duration && (
        <span dir="ltr" className="en-font absolute end-1.5 bottom-1.5 rounded bg-black/60 px-1.5 text-[0.7rem] text-white tabular-nums">
          {duration}
        </span>
      )}
    </TileButton>
  );
}
