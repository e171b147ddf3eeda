import { useAtomValue } from 'jotai';
import { Loader2Icon, UploadIcon, XIcon } from 'lucide-react';
import { Button } from '../kit/button';
import { Popover, PopoverContent, PopoverTrigger } from '../kit/popover';
import { driveMessages as text } from './messages';
import { removeFromQueue, uploadItemsAtom, type UploadStatus } from './upload-queue';

const STATUS_TEXT: Record<UploadStatus, string> = {
  pending: text.statusPending,
  uploading: text.statusUploading,
  completed: text.statusCompleted,
  failed: text.statusFailed,
};

export function UploadQueuePopover() {
  const items = useAtomValue(uploadItemsAtom);
  if (items.length === 0) return null;
  return (
    <Popover>
      <PopoverTrigger asChild>
        <Button variant="outline" size="sm" aria-label={text.queueButton} className="relative">
          <UploadIcon aria-hidden="true" />
          <span className="rounded-full bg-primary px-1.5 text-xs text-primary-foreground">{items.length > 99 ? '99+' : items.length}</span>
        </Button>
      </PopoverTrigger>
      <PopoverContent align="end" className="w-80">
        <h3 className="font-medium">{text.queueTitle}</h3>
        <p className="mb-2 text-xs text-muted-foreground">{text.queueNote}</p>
        <ul className="flex max-h-80 flex-col gap-2 overflow-auto" aria-label={text.queueTitle}>
          {items.map((item) => (
            <li key={item.id} className="flex items-start gap-2 text-sm" data-status={item.status}>
              <div className="min-w-0 flex-1">
                <p className="truncate">{item.file.name}</p>
                <p className="flex items-center gap-1 text-xs text-muted-foreground">
                  {item.status === 'uploading' && <Loader2Icon className="size-3 animate-spin" aria-hidden="true" />}
                  {STATUS_TEXT[item.status]}
                </p>
                {item.status === 'failed' && <p className="line-clamp-2 text-xs text-destructive">{item.error}</p>}
              </div>
              {item.status !== 'completed' && (
                <Button variant="ghost" size="icon-sm" aria-label={text.removeFromQueue} onClick={() => removeFromQueue(item.id)}>
                  <XIcon aria-hidden="true" />
                </Button>
              )}
            </li>
          ))}
        </ul>
      </PopoverContent>
    </Popover>
  );
}
