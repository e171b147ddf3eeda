// The attachments of a message: a PDF opens in the viewer, any other file downloads through the
// download helper; addresses are made by the service on demand. Each row's menus save the file
// into the drive.
import { IconDots, IconDownload, IconFile, IconFileTypePdf } from '@tabler/icons-react';
import { useState, type ReactNode } from 'react';
import { toast } from 'sonner';
import { apiErrorMessage, apiErrorProblem } from '../api/api-errors';
import { loggableError } from '../api/loggable-error';
import { PdfDialog } from '../drive/preview/PdfDialog';
import { isPdfFile } from '../drive/preview/is-pdf-file';
import type { SaveableFile } from '../drive/transfers/file-transfer-service';
import { SaveToMySpaceMenuItem } from '../drive/transfers/save-to-my-space-action';
import { toPersianDigits } from '../format/digits';
import { Badge } from '../kit/badge';
import { Button } from '../kit/button';
import { ContextMenu, ContextMenuContent, ContextMenuTrigger } from '../kit/context-menu';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../kit/dropdown-menu';
import { FileSizeText } from '../kit/file-size-text';
import { triggerCrossOriginDownload } from '../../desktop/cross-origin-download';
import { readAttachmentAddress } from './mail-endpoints';
import type { MailAttachment } from './mail-contracts';
import { mailMessages as text } from './messages';

function failed(error: unknown): void {
  console.error('Failed to download attachment:', loggableError(error));
  toast.error(apiErrorProblem(error) ? apiErrorMessage(error) : text.attachmentUnavailable);
}

async function addressOf(attachment: MailAttachment): Promise<string> {
  return (await readAttachmentAddress.request(attachment.id)).url;
}

async function download(attachment: MailAttachment): Promise<void> {
  try {
    await triggerCrossOriginDownload(await addressOf(attachment), attachment.fileName || text.unnamedFile);
  } catch (error) {
    failed(error);
  }
}

// Offered for saving only when the service told its name, size and type.
function saveableFileOf({ id, fileName, fileSize, mimeType }: MailAttachment): SaveableFile | null {
  return fileName && fileSize !== null && mimeType ? { id, fileName, sizeBytes: fileSize, mimeType, source: 'mail' } : null;
}

function WithContextMenu({ file, children }: { file: SaveableFile | null; children: ReactNode }) {
  if (!file) return children;
  return (
    <ContextMenu>
      <ContextMenuTrigger asChild>{children}</ContextMenuTrigger>
      <ContextMenuContent>
        <SaveToMySpaceMenuItem menu="context" files={[file]} />
      </ContextMenuContent>
    </ContextMenu>
  );
}

function AttachmentRow({ attachment, onOpenPdf }: { attachment: MailAttachment; onOpenPdf: () => void }) {
  const pdf = isPdfFile(attachment.mimeType, attachment.fileName ?? '');
  const name = attachment.fileName || (pdf ? text.unnamedPdf : text.unnamedFile);
  const file = saveableFileOf(attachment);
  const Icon = pdf ? IconFileTypePdf : IconFile;
  return (
    <WithContextMenu file={file}>
      <li className="flex min-w-0 items-center gap-2 rounded-md border p-2">
        <button type="button" className="flex min-w-0 flex-1 items-center gap-2 text-start" onClick={pdf ? onOpenPdf : () => void download(attachment)}>
          <Icon className="size-5 shrink-0" aria-hidden="true" />
          <span className="truncate text-sm" dir="auto">
            {name}
          </span>
          {attachment.fileSize !== null && <FileSizeText bytes={attachment.fileSize} className="shrink-0 text-xs text-muted-foreground" />}
        </button>
        {pdf && (
          <Button type="button" variant="ghost" size="icon-sm" aria-label={text.downloadFile(name)} onClick={() => void download(attachment)}>
            <IconDownload aria-hidden="true" />
          </Button>
        )}
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button type="button" variant="ghost" size="icon-sm" aria-label={text.fileActions(name)}>
              <IconDots aria-hidden="true" />
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end">
            <DropdownMenuItem onSelect={() => void download(attachment)}>
              <IconDownload className="size-4" aria-hidden="true" />
              {text.downloadAttachment}
            </DropdownMenuItem>
            {file && <SaveToMySpaceMenuItem menu="dropdown" files={[file]} />}
          </DropdownMenuContent>
        </DropdownMenu>
      </li>
    </WithContextMenu>
  );
}

export function MailAttachments({ attachments }: { attachments: MailAttachment[] }) {
  const [viewed, setViewed] = useState<MailAttachment | null>(null);
  if (attachments.length === 0) return null;
  const viewedName = viewed?.fileName || text.unnamedPdf;
  return (
    <section className="flex min-w-0 flex-col gap-2" aria-label={text.attachments}>
      <h3 className="flex items-center gap-2 text-sm font-bold">
        {text.attachments}
        <Badge variant="secondary">{toPersianDigits(attachments.length)}</Badge>
      </h3>
      <ul className="flex flex-col gap-1">
        {attachments.map((attachment) => (
          <AttachmentRow key={attachment.id} attachment={attachment} onOpenPdf={() => setViewed(attachment)} />
        ))}
      </ul>
      <PdfDialog
        open={viewed !== null}
        onOpenChange={(open) => !open && setViewed(null)}
        fileName={viewedName}
        resolveUrl={async () => {
          if (!viewed) throw new Error('no attachment is shown');
          try {
            return await addressOf(viewed);
          } catch (error) {
            failed(error);
            throw error;
          }
        }}
        onDownload={() => viewed && void download(viewed)}
      />
    </section>
  );
}
