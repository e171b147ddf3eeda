// What an attachment is (viewable, downloadable, saveable), how a message's attachments are
// arranged, and the slides of the viewer.
import type { CSSProperties } from 'react';
import type { ChatAttachment } from '../../contracts/chat';
import type { SaveableFile } from '../../drive/transfers/file-transfer-service';
import { isPdfFile } from '../../drive/preview/is-pdf-file';
import { formatTrackTime } from '../audio/audio-rules';
import type { UploadStatus } from '../composer/upload-phase';

export const ALBUM_W = 384;
export const VISIBLE_MAX = 10;
export const DOWNLOADABLE_CATEGORIES: readonly string[] = ['audio', 'voice', 'image', 'video'];
const ALBUM_ROW = 3;

// Records come from the service and from the composer: only these address forms are followed.
const SAFE_ADDRESS = /^(https?:|blob:|\/(?!\/))/i;

const address = (value: unknown): string | null => (typeof value === 'string' && SAFE_ADDRESS.test(value) ? value : null);
const dimension = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : null);

export const fileUrlOf = (attachment: ChatAttachment) => address(attachment.url);
export const previewUrlOf = (attachment: ChatAttachment) => address(attachment.previewUrl);
export const thumbnailUrlOf = (attachment: ChatAttachment) => address(attachment.thumbnailUrl);
export const mimeTypeOf = (attachment: ChatAttachment) => (typeof attachment.mimeType === 'string' ? attachment.mimeType : '');
export const fileSizeOf = (attachment: ChatAttachment) => (typeof attachment.fileSize === 'number' ? attachment.fileSize : 0);
export const blurhashOf = (attachment: ChatAttachment) => (typeof attachment.blurhash === 'string' && attachment.blurhash ? attachment.blurhash : null);
export const localIdOf = (attachment: ChatAttachment) => (typeof attachment._localId === 'string' && attachment._localId ? attachment._localId : null);
export const uploadStatusOf = (attachment: ChatAttachment) => (typeof attachment._uploadStatus === 'string' && attachment._uploadStatus ? (attachment._uploadStatus as UploadStatus) : null);
export const uploadProgressOf = (attachment: ChatAttachment) => (typeof attachment._uploadProgress === 'number' ? attachment._uploadProgress : 0);

export const isUploading = (attachment: ChatAttachment) => uploadStatusOf(attachment) !== null;
export const isVisual = (attachment: ChatAttachment) => attachment.category === 'image' || attachment.category === 'video';
export const isPdfAttachment = (attachment: ChatAttachment) => attachment.category === 'file' && isPdfFile(mimeTypeOf(attachment), attachment.fileName);
export const isViewable = (attachment: ChatAttachment) => fileUrlOf(attachment) !== null && !isUploading(attachment) && (isVisual(attachment) || isPdfAttachment(attachment));
export const isDownloadable = (attachment: ChatAttachment) => fileUrlOf(attachment) !== null && !isUploading(attachment);

// The message-level download takes media and sound only; the other files have their own buttons.
export const messageDownloads = (attachments: readonly ChatAttachment[]) =>
  attachments.filter((attachment) => DOWNLOADABLE_CATEGORIES.includes(attachment.category) && isDownloadable(attachment));

export function saveableFileOf(attachment: ChatAttachment): SaveableFile | null {
  if (attachment._localId || attachment._uploadStatus) return null;
  return { source: 'chat', id: attachment.id, fileName: attachment.fileName, sizeBytes: fileSizeOf(attachment), mimeType: mimeTypeOf(attachment) };
}

export type GridKind = 'file-column' | 'single' | 'pair' | 'album' | 'none';

export function gridKind(drawn: readonly ChatAttachment[], standalone: boolean): GridKind {
  if (drawn.length === 0) return 'none';
  if (standalone && drawn.length > 1 && drawn.every((attachment) => attachment.category === 'file')) return 'file-column';
  if (drawn.length === 1) return 'single';
  const allVisual = drawn.every(isVisual);
  if (drawn.length === 2 && allVisual) return 'pair';
  return allVisual ? 'album' : 'none';
}

export interface Arrangement {
  grid: readonly ChatAttachment[];
  hidden: number;
  kind: GridKind;
  audio: readonly ChatAttachment[];
  voice: readonly ChatAttachment[];
  files: readonly ChatAttachment[];
}

export function arrange(attachments: readonly ChatAttachment[], standalone: boolean): Arrangement {
  const gridOnes = standalone ? attachments.filter((attachment) => isVisual(attachment) || attachment.category === 'file') : attachments.filter(isVisual);
  const grid = gridOnes.slice(0, VISIBLE_MAX);
  const of = (category: string) => (standalone ? [] : attachments.filter((attachment) => attachment.category === category));
  return { grid, hidden: gridOnes.length - grid.length, kind: gridKind(grid, standalone), audio: of('audio'), voice: of('voice'), files: of('file') };
}

export const aspectRatioOf = (attachment: ChatAttachment): number | null => {
  const width = dimension(attachment.width);
  const height = dimension(attachment.height);
  return width && height ? width / height : null;
};

// A lone tile: its own width up to the album's, never wider than the bubble.
export function tileStyle(attachment: ChatAttachment, hero: boolean): CSSProperties {
  const width = dimension(attachment.width);
  return { width: hero ? '100%' : `${Math.min(width ?? ALBUM_W, ALBUM_W)}px`, maxWidth: '100%', aspectRatio: aspectRatioOf(attachment) ?? 16 / 9 };
}

// Each tile grows with its aspect ratio from a zero basis, so every tile of a row is as tall.
export function albumRows(rest: readonly ChatAttachment[]): { attachment: ChatAttachment; style: CSSProperties }[][] {
  const rows: { attachment: ChatAttachment; style: CSSProperties }[][] = [];
  for (let start = 0; start < rest.length; start += ALBUM_ROW) {
    rows.push(
      rest.slice(start, start + ALBUM_ROW).map((attachment) => {
        const ratio = aspectRatioOf(attachment) ?? 1;
        return { attachment, style: { flex: `${ratio} 1 0px`, minWidth: 0, aspectRatio: ratio } };
      }),
    );
  }
  return rows;
}

export function imageSources(attachment: ChatAttachment, inAlbum: boolean): string[] {
  const candidates = [inAlbum ? thumbnailUrlOf(attachment) : null, previewUrlOf(attachment), fileUrlOf(attachment)];
  return [...new Set(candidates.filter((source): source is string => source !== null))];
}

export const formatDuration = (durationMs: unknown): string | null =>
  typeof durationMs === 'number' && Number.isFinite(durationMs) && durationMs >= 0 ? formatTrackTime(durationMs / 1000) : null;

export type ViewerSlideKind = 'image' | 'video' | 'pdf';

export interface ViewerItem {
  attachment: ChatAttachment;
  kind: ViewerSlideKind;
  url: string;
}

export function viewerItems(attachments: readonly ChatAttachment[]): ViewerItem[] {
  return attachments.filter(isViewable).map((attachment) => ({
    attachment,
    kind: isPdfAttachment(attachment) ? 'pdf' : attachment.category === 'video' ? 'video' : 'image',
    url: fileUrlOf(attachment)!,
  }));
}

// The viewer is opened at an attachment of the list; it shows only the viewable ones.
export function viewerIndexOf(attachments: readonly ChatAttachment[], index: number): number {
  const target = attachments[index];
  const position = target ? attachments.filter(isViewable).indexOf(target) : -1;
  return Math.max(0, position);
}
