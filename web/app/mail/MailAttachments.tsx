// The attachments of a message: each downloads through the download helper from an address the
// service makes on demand.
import { IconDownload, IconFile, IconFileTypePdf } from '@tabler/icons-react';
import { toast } from 'sonner';
import { apiErrorMessage, apiErrorProblem } from '../api/api-errors';
import { loggableError } from '../api/loggable-error';
import { toPersianDigits } from '../format/digits';
import { Badge } from '../kit/badge';
import { Button } from '../kit/button';
import { FileSizeText } from '../kit/file-size-text';
import { triggerCrossOriginDownload } from '../../desktop/cross-origin-download';
import { readAttachmentAddress } from './mail-endpoints';
import type { MailAttachment } from './mail-contracts';
import { mailMessages as text } from './messages';

const isPdf = (attachment: MailAttachment) => attachment.mimeType === 'application/pdf' || /\.pdf$/i.test(attachment.fileName ?? '');

async function download(attachment: MailAttachment): Promise<void> {
  try {
    const { url } = await readAttachmentAddress.request(attachment.id);
    await triggerCrossOriginDownload(url, attachment.fileName || text.unnamedFile);
  } catch (error) {
    console.error('Failed to download attachment:', loggableError(error));
    toast.error(apiErrorProblem(error) ? apiErrorMessage(error) : text.attachmentUnavailable);
  }
}

export function MailAttachments({ attachments }: { attachments: MailAttachment[] }) {
  if (attachments.length === 0) return null;
  return (
    <section className="flex flex-col gap-2" aria-label={text.attachments}>
      <h3 className="flex items-center gap-2 text-sm font-bold">
        {text.attachments}
        <Badge variant="secondary">{toPersianDigits(attachments.length)}</Badge>
      </h3>
      <ul className="flex flex-col gap-1">
        {attachments.map((attachment) => {
          const pdf = isPdf(attachment);
          const name = attachment.fileName || (pdf ? text.unnamedPdf : text.unnamedFile);
          const Icon = pdf ? IconFileTypePdf : IconFile;
          return (
            <li key={attachment.id} className="flex items-center gap-2 rounded-md border p-2">
              <button type="button" className="flex min-w-0 flex-1 items-center gap-2 text-start" onClick={() => void download(attachment)}>
                <Icon className="size-5 shrink-0" aria-hidden="true" />
                <span className="truncate text-sm" dir="auto">
                  {name}
                </span>
                {attachment.fileSize !== null && <FileSizeText bytes={attachment.fileSize} className="text-xs text-muted-foreground" />}
              </button>
              {pdf && (
                <Button type="button" variant="ghost" size="icon-sm" aria-label={text.downloadFile(name)} onClick={() => void download(attachment)}>
                  <IconDownload aria-hidden="true" />
                </Button>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
