// The router state that opens the compose page with a file attached. A seed stamped with an
// owner is taken only by that person in that session.
import type { MailAttachmentRecord } from '../../contracts/mail-attachment';

export interface MailComposeSeed {
  kind: 'mail-compose-seed';
  version: 1;
  attachment: MailAttachmentRecord;
  owner?: { userId: string; scope: string };
}

const isText = (value: unknown): value is string => typeof value === 'string';

function isAttachmentRecord(value: unknown): value is MailAttachmentRecord {
  if (typeof value !== 'object' || value === null) return false;
  const record = value as Record<string, unknown>;
  return (
    isText(record.id) &&
    (record.messageId === null || isText(record.messageId)) &&
    isText(record.fileName) &&
    typeof record.fileSize === 'number' &&
    Number.isFinite(record.fileSize) &&
    record.fileSize >= 0 &&
    isText(record.mimeType) &&
    isText(record.createdAt) &&
    isText(record.url) &&
    isText(record.urlExpiresAt)
  );
}

export function isMailComposeSeed(value: unknown, current: { userId: string | null; scope: string }): value is MailComposeSeed {
  if (typeof value !== 'object' || value === null) return false;
  const seed = value as Record<string, unknown>;
  if (seed.kind !== 'mail-compose-seed' || seed.version !== 1 || !isAttachmentRecord(seed.attachment)) return false;
  if (seed.owner === undefined) return true;
  const owner = seed.owner as Record<string, unknown> | null;
  return !!owner && owner.userId === current.userId && owner.scope === current.scope;
}
