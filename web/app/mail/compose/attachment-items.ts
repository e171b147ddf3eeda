// One row of a composer's attachment list, and the turns between rows, stored summaries and the
// service's records.
import type { MailAttachmentRecord } from '../../contracts/mail-attachment';
import type { MailAttachment } from '../mail-contracts';
import { composeMessages as text } from './messages';

export interface AttachmentItem {
  id: string;
  name: string;
  sizeBytes: number;
  mimeType: string;
  url?: string;
  uploading: boolean;
  localFile?: File;
}

export interface AttachmentSummary {
  id: string;
  name: string;
  sizeBytes: number;
  mimeType: string;
  url?: string;
}

export const MAX_ATTACHMENTS = 10;
export const MAX_ATTACHMENT_BYTES = 10 * 1024 * 1024;
const FALLBACK_TYPE = 'application/octet-stream';

export const temporaryAttachmentId = (now = Date.now(), random = Math.random()) => `temp-${now}-${random}`;

export const readyAttachments = (items: readonly AttachmentItem[]) => items.filter((item) => !item.uploading);
export const attachmentIdsOf = (items: readonly AttachmentItem[]) => readyAttachments(items).map((item) => item.id);

export function attachmentSummaries(items: readonly AttachmentItem[]): AttachmentSummary[] {
  return readyAttachments(items).map(({ id, name, sizeBytes, mimeType, url }) => ({ id, name, sizeBytes, mimeType, ...(url ? { url } : {}) }));
}

export function itemsFromStored(ids: readonly string[], summaries: readonly AttachmentSummary[]): AttachmentItem[] {
  return ids.map((id) => {
    const summary = summaries.find((candidate) => candidate.id === id);
    return summary
      ? { ...summary, uploading: false }
      : { id, name: text.attachmentFallbackName, sizeBytes: 0, mimeType: FALLBACK_TYPE, uploading: false };
  });
}

export function itemFromRecord(record: Pick<MailAttachmentRecord, 'id' | 'fileName' | 'fileSize' | 'mimeType' | 'url'>): AttachmentItem {
  return { id: record.id, name: record.fileName, sizeBytes: record.fileSize, mimeType: record.mimeType, url: record.url, uploading: false };
}

export function itemFromDraftAttachment(attachment: MailAttachment): AttachmentItem {
  return {
    id: attachment.id,
    name: attachment.fileName ?? text.attachmentFallbackName,
    sizeBytes: attachment.fileSize ?? 0,
    mimeType: attachment.mimeType ?? FALLBACK_TYPE,
    uploading: false,
  };
}

export function uploadingItem(file: File, id = temporaryAttachmentId()): AttachmentItem {
  return { id, name: file.name, sizeBytes: file.size, mimeType: file.type || FALLBACK_TYPE, uploading: true, localFile: file };
}

// Files of one batch go up one after another; a failed file drops only its own row.
export async function uploadBatch(
  files: readonly File[],
  upload: (file: File) => Promise<MailAttachmentRecord>,
  change: (update: (items: AttachmentItem[]) => AttachmentItem[]) => void,
  failed: (file: File, error: unknown) => void,
): Promise<void> {
  const rows = files.map((file) => uploadingItem(file));
  change((items) => [...items, ...rows]);
  for (const [index, file] of files.entries()) {
    const row = rows[index]!;
    try {
      const record = await upload(file);
      change((items) => items.map((item) => (item.id === row.id ? { ...itemFromRecord(record), localFile: file } : item)));
    } catch (error) {
      change((items) => items.filter((item) => item.id !== row.id));
      failed(file, error);
    }
  }
}
