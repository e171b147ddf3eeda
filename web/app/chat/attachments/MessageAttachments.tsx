// The attachments of one message: media as a single tile, a pair or an album, then sound, then
// file rows; or, without a bubble, one grid with the caption or a hover badge under it.
import { useState, type CSSProperties, type ReactNode, type SyntheticEvent } from 'react';
import type { ChatAttachment } from '../../contracts/chat';
import { cn } from '../../kit/cn';
import { AudioAttachment, VoiceAttachment } from '../audio/players';
import { ALBUM_W, albumRows, arrange, tileStyle, type Arrangement } from './attachment-rules';
import { AttachmentActions, type OpenAttachmentMenu } from './AttachmentActions';
import { FileAttachment, FileTileAttachment } from './FileAttachments';
import { LazyAttachmentLightbox } from './LazyAttachmentLightbox';
import { ImageAttachment, VideoAttachment } from './MediaTiles';
import { attachmentMessages as text } from './messages';
import { UploadOverlay } from './UploadOverlay';


export interface StandaloneOptions {
  meta: ReactNode;
  // The caption as the message body draws it, or null without text.
  caption: ReactNode | null;
  captionSurface: string;
  corner: string;
  failed: boolean;
  openMenu?: OpenAttachmentMenu;
}

type Open = (attachment: ChatAttachment) => void;

const isFile = (attachment: ChatAttachment) => attachment.category === 'file';

const stop = (event: SyntheticEvent) => event.stopPropagation();

function VisualTile({ attachment, style, inAlbum, more, onOpen, openMenu }: { attachment: ChatAttachment; style: CSSProperties; inAlbum: boolean; more: number; onOpen: Open; openMenu?: OpenAttachmentMenu }) {
  const open = () => onOpen(attachment);
  const file = isFile(attachment);
  return (
    <AttachmentActions attachment={attachment} openMenu={openMenu} className={cn('relative overflow-hidden', file && 'w-full')} style={file ? { maxWidth: ALBUM_W } : style}>
      {attachment.category === 'image' && <ImageAttachment attachment={attachment} inAlbum={inAlbum} onOpen={open} />}
      {attachment.category === 'video' && <VideoAttachment attachment={attachment} inAlbum={inAlbum} onOpen={open} />}
      {file && <FileTileAttachment attachment={attachment} onOpen={open} />}
      <UploadOverlay attachment={attachment} />
      {more > 0 && (
        <span data-slot="attachment-more" dir="ltr" className="pointer-events-none absolute inset-0 grid place-items-center bg-black/45 text-2xl font-medium text-white">
          {text.more(more)}
        </span>
      )}
    </AttachmentActions>
  );
}

function Grid({ arrangement, onOpen, openMenu }: { arrangement: Arrangement; onOpen: Open; openMenu?: OpenAttachmentMenu }) {
  const { grid, hidden, kind } = arrangement;
  const moreOf = (index: number) => (index === grid.length - 1 ? hidden : 0);
  const tile = (attachment: ChatAttachment, index: number, style: CSSProperties, inAlbum: boolean) => (
    <VisualTile key={attachment.id} attachment={attachment} style={style} inAlbum={inAlbum} more={moreOf(index)} onOpen={onOpen} openMenu={openMenu} />
  );
  if (kind === 'file-column') return <div className="flex flex-col divide-y divide-current/10">{grid.map((attachment, index) => tile(attachment, index, {}, false))}</div>;
  if (kind === 'single') return tile(grid[0]!, 0, tileStyle(grid[0]!, false), false);
  if (kind === 'pair' || kind === 'album') {
    const hero = kind === 'album' ? grid[0]! : null;
    const rest = hero ? grid.slice(1) : grid;
    let index = hero ? 1 : 0;
    return (
      <div data-slot="attachment-album" className="flex flex-col gap-0.5" style={{ width: ALBUM_W, maxWidth: '100%' }}>
        {hero && tile(hero, 0, tileStyle(hero, true), true)}
        {albumRows(rest).map((row, rowIndex) => (
          <div key={rowIndex} className="flex gap-0.5">
            {row.map((cell) => tile(cell.attachment, index++, cell.style, true))}
          </div>
        ))}
      </div>
    );
  }
  return null;
}

function useViewer(attachments: ChatAttachment[]) {
  const [index, setIndex] = useState<number | null>(null);
  const open: Open = (attachment) => setIndex(attachments.indexOf(attachment));
  const viewer =
    index === null ? null : (
      // The viewer is portalled out, but its events would still reach the message row's menus.
      <div className="contents" onClick={stop} onContextMenu={stop} onPointerDown={stop} onKeyDown={stop}>
        <LazyAttachmentLightbox attachments={attachments} index={index} onClose={() => setIndex(null)} />
      </div>
    );
  return { open, viewer };
}

export function MessageAttachments({ attachments, standalone }: { attachments: ChatAttachment[]; standalone?: StandaloneOptions }) {
  const arrangement = arrange(attachments, Boolean(standalone));
  const { open, viewer } = useViewer(attachments);
  if (attachments.length === 0) return null;
  if (standalone) {
    return (
      <div
        data-slot="message-attachments"
        data-layout="standalone"
        // Files keep a strip for the badge below them, clear of their download buttons.
        className={cn('group/standalone relative flex flex-col overflow-hidden', standalone.corner, standalone.failed && 'opacity-60', !standalone.caption && arrangement.grid.some(isFile) && 'pb-6')}
        style={{ maxWidth: ALBUM_W }}
      >
        <Grid arrangement={arrangement} onOpen={open} openMenu={standalone.openMenu} />
        {standalone.caption ? (
          <div data-slot="attachment-caption" dir="rtl" className={cn('flex flex-col gap-1 px-3 py-2', standalone.captionSurface)}>
            {standalone.caption}
            <div className="flex justify-end">{standalone.meta}</div>
          </div>
        ) : (
          <div className="pointer-events-none absolute end-1.5 bottom-1.5 rounded-full bg-black/55 px-2 py-0.5 text-white opacity-0 [&_button]:pointer-events-auto transition-opacity group-focus-within/standalone:opacity-100 group-hover/standalone:opacity-100">
            {standalone.meta}
          </div>
        )}
        {viewer}
      </div>
    );
  }
  return (
    <div data-slot="message-attachments" data-layout="bubble" className="mt-1 flex flex-col gap-2">
      <Grid arrangement={arrangement} onOpen={open} />
      {arrangement.audio.map((attachment) => (
        <AudioAttachment key={attachment.id} attachment={attachment} />
      ))}
      {arrangement.voice.map((attachment) => (
        <VoiceAttachment key={attachment.id} attachment={attachment} />
      ))}
      {arrangement.files.map((attachment) => (
        <AttachmentActions key={attachment.id} attachment={attachment}>
          <FileAttachment attachment={attachment} onOpen={() => open(attachment)} />
        </AttachmentActions>
      ))}
      {viewer}
    </div>
  );
}
