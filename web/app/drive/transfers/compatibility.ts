// Whether a file may go to chat or mail, and why not.
import { chatAttachmentLimit, isMailAttachmentMediaType, MAIL_ATTACHMENT_MAX_BYTES } from '../../contracts/attachments';
import type { TransferDestination } from '../contracts';
import { transferMessages as text } from './messages';

export type Compatibility = { enabled: true } | { enabled: false; reason: string };

export function destinationCompatibility(file: { sizeBytes: number; mimeType: string | null }, destination: TransferDestination): Compatibility {
  if (destination === 'mail') {
    if (!isMailAttachmentMediaType(file.mimeType)) return { enabled: false, reason: text.mailType };
    if (file.sizeBytes > MAIL_ATTACHMENT_MAX_BYTES) return { enabled: false, reason: text.mailSize };
    return { enabled: true };
  }
  if (file.sizeBytes > chatAttachmentLimit(file.mimeType)) return { enabled: false, reason: text.chatSize };
  return { enabled: true };
}
