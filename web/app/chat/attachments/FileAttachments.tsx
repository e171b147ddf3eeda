// Files: a row inside a bubble and a tile in a standalone grid. PDFs open the viewer.
import { FileIcon, FileTextIcon } from 'lucide-react';
import type { ChatAttachment } from '../../contracts/chat';
import { cn } from '../../kit/cn';
import { FileSizeText } from '../../kit/file-size-text';
import { isIndeterminate, phaseLabel } from '../composer/upload-phase';
import { ALBUM_W, fileSizeOf, isPdfAttachment, isViewable, uploadProgressOf, uploadStatusOf } from './attachment-rules';
import { AttachmentDownloadButton } from './AttachmentDownloadButton';
import { UploadControlButton } from './UploadOverlay';

function FileGlyph({ attachment }: { attachment: ChatAttachment }) {
  const Icon = isPdfAttachment(attachment) ? FileTextIcon : FileIcon;
  return (
    <span className={cn('grid size-10 shrink-0 place-items-center rounded-md', isPdfAttachment(attachment) ? 'bg-red-500/15 text-red-600' : 'bg-sky-500/15 text-sky-700')}>
      <Icon className="size-5" aria-hidden="true" />
    </span>
  );
}

function UploadBar({ status, progress }: { status: NonNullable<ReturnType<typeof uploadStatusOf>>; progress: number }) {
  if (status === 'error') return null;
  const indeterminate = isIndeterminate(status);
  return (
    <div className="relative mt-1 h-1 overflow-hidden rounded bg-current/15" aria-hidden="true">
      {indeterminate ? (
        <div className="absolute inset-y-0 w-1/3 rounded bg-current/60 motion-safe:animate-[kit-progress-sweep_1.15s_ease-in-out_infinite] motion-reduce:w-full motion-reduce:opacity-50" />
      ) : (
        <div className="h-full rounded bg-current/60 transition-[width]" style={{ width: `${Math.round(Math.min(1, Math.max(0, progress)) * 100)}%` }} />
      )}
    </div>
  );
}

export function FileAttachment({ attachment, onOpen }: { attachment: ChatAttachment; onOpen: () => void }) {
  const status = uploadStatusOf(attachment);
  const progress = uploadProgressOf(attachment);
  const opens = isPdfAttachment(attachment) && isViewable(attachment);
  return (
    <div data-slot="attachment-file" data-attachment-id={attachment.id} data-status={status ?? 'sent'} className="group/attachment flex items-center gap-2 rounded-md bg-background/40 p-1.5" style={{ maxWidth: ALBUM_W }}>
      <button type="button" disabled={!opens} onClick={onOpen} className="flex min-w-0 flex-1 items-center gap-2 text-start disabled:cursor-default">
        <FileGlyph attachment={attachment} />
        <span className="flex min-w-0 flex-1 flex-col">
          <span className="truncate text-sm">{attachment.fileName}</span>
          <span className="text-xs opacity-70">
            <FileSizeText bytes={fileSizeOf(attachment)} />
            {status && (
              <>
                {' · '}
                <span className={cn(status === 'error' && 'text-destructive')}>{phaseLabel(status, progress)}</span>
              </>
            )}
          </span>
          {status && <UploadBar status={status} progress={progress} />}
        </span>
      </button>
      {status ? <UploadControlButton attachment={attachment} /> : <AttachmentDownloadButton attachment={attachment} />}
    </div>
  );
}

export function FileTileAttachment({ attachment, onOpen }: { attachment: ChatAttachment; onOpen: () => void }) {
  const opens = isPdfAttachment(attachment) && isViewable(attachment);
  return (
    <div
      data-slot="attachment-file-tile"
      data-attachment-id={attachment.id}
      data-status={uploadStatusOf(attachment) ?? 'sent'}
      role={opens ? 'button' : undefined}
      tabIndex={opens ? 0 : undefined}
      aria-label={opens ? attachment.fileName : undefined}
      onClick={(event) => opens && !(event.target as Element).closest('button') && onOpen()}
      onKeyDown={(event) => opens && event.target === event.currentTarget && (event.key === 'Enter' || event.key === ' ') && (event.preventDefault(), onOpen())}
      className={cn('group/attachment flex w-full items-center gap-2 p-2', opens && 'cursor-pointer')}
    >
      <FileGlyph attachment={attachment} />
      <span className="flex min-w-0 flex-1 flex-col">
        <span className="truncate text-sm">{attachment.fileName}</span>
        <FileSizeText bytes={fileSizeOf(attachment)} className="text-xs opacity-70" />
      </span>
      <AttachmentDownloadButton attachment={attachment} className="opacity-100" />
    </div>
  );
}
