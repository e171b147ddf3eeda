// The download button of one attachment, shown on hover or keyboard focus.
import { DownloadIcon } from 'lucide-react';
import { triggerCrossOriginDownload } from '../../../desktop/cross-origin-download';
import type { ChatAttachment } from '../../contracts/chat';
import { cn } from '../../kit/cn';
import { fileUrlOf, isDownloadable } from './attachment-rules';
import { freshAttachment } from './fresh-attachment';
import { attachmentMessages as text } from './messages';

// Saved from an address made now: the one the message was listed with may have expired.
export async function downloadAttachment(attachment: ChatAttachment): Promise<void> {
  if (!isDownloadable(attachment)) return;
  const url = fileUrlOf(await freshAttachment(attachment));
  if (url) await triggerCrossOriginDownload(url, attachment.fileName || text.fallbackName);
}

export function AttachmentDownloadButton({ attachment, className }: { attachment: ChatAttachment; className?: string }) {
  if (!isDownloadable(attachment)) return null;
  return (
    <button
      type="button"
      data-slot="attachment-download"
      aria-label={text.download}
      title={text.download}
      onClick={(event) => {
        event.stopPropagation();
        void downloadAttachment(attachment);
      }}
      className={cn(
        'grid size-8 shrink-0 place-items-center rounded-full opacity-0 transition-opacity hover:bg-accent focus-visible:opacity-100 group-hover/attachment:opacity-100 [&_svg]:size-4',
        className,
      )}
    >
      <DownloadIcon aria-hidden="true" />
    </button>
  );
}
