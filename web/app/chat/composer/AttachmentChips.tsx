// The pending attachments above the editor: a 64 px tile each with its preview or icon, the
// upload ring and percentage, "خطا" on failure, and a remove button.
import { FileIcon, FileTextIcon, ImageIcon, MicIcon, MusicIcon, VideoIcon, XIcon } from 'lucide-react';
import { ProgressRing } from '../../kit/progress-ring';
import { composerMessages as text } from '../messages';
import { isInFlight, isIndeterminate, phaseLabel } from './upload-phase';
import type { UploadItem } from './use-upload-manager';

function CategoryIcon({ item }: { item: UploadItem }) {
  const className = 'size-6 text-muted-foreground';
  if (item.category === 'image') return <ImageIcon className={className} />;
  if (item.category === 'video') return <VideoIcon className={className} />;
  if (item.category === 'audio') return <MusicIcon className={className} />;
  if (item.category === 'voice') return <MicIcon className={className} />;
  if (item.mimeType === 'application/pdf') return <FileTextIcon className={className} />;
  return <FileIcon className={className} />;
}

export function AttachmentChips({ items, onRemove }: { items: readonly UploadItem[]; onRemove: (localId: string) => void }) {
  if (items.length === 0) return null;
  return (
    <ul data-slot="composer-attachments" className="flex gap-2 overflow-x-auto px-3 pt-2" aria-label={text.attach}>
      {items.map((item) => {
        const visual = item.category === 'image' || item.category === 'video';
        const label = phaseLabel(item.status, item.progress);
        return (
          <li key={item.localId} data-status={item.status} title={item.originalName} className="relative size-16 shrink-0 overflow-hidden rounded-md border bg-muted">
            {visual && item.category === 'image' ? (
              <img src={item.previewUrl} alt={item.originalName} className="size-full object-cover" />
            ) : visual ? (
              <video src={item.previewUrl} muted className="size-full object-cover" />
            ) : (
              <div className="flex size-full flex-col items-center justify-center gap-1 p-1">
                <CategoryIcon item={item} />
                <span className="w-full truncate text-center text-[10px]">{item.originalName}</span>
              </div>
            )}
            {isInFlight(item.status) && (
              <div className="absolute inset-0 flex flex-col items-center justify-center bg-background/60">
                <ProgressRing size={32} progress={item.progress} indeterminate={isIndeterminate(item.status)} label={label} />
                {item.status === 'uploading' && <span className="text-[10px]">{label}</span>}
              </div>
            )}
            {item.status === 'error' && (
              <div className="absolute inset-x-0 bottom-0 bg-destructive py-0.5 text-center text-[10px] text-white">{text.failedChip}</div>
            )}
            <button
              type="button"
              aria-label={`${text.removeAttachment} ${item.originalName}`}
              onClick={() => onRemove(item.localId)}
              className="absolute top-0.5 left-0.5 rounded-full bg-background/80 p-0.5"
            >
              <XIcon className="size-3" />
            </button>
          </li>
        );
      })}
    </ul>
  );
}
