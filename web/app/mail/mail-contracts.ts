// The mail service's records as the mailbox reads them, and the bodies it sends. List items and
// details are read loosely: the service may send more than the client reads.
import { z } from 'zod';
import { timestampSchema, uuidSchema } from '../contracts/identifiers';
import { cursorPageInfoSchema } from '../contracts/pagination';

export const MAILBOXES = ['inbox', 'sent', 'draft', 'archived', 'deleted'] as const;
export const mailboxSchema = z.enum(MAILBOXES);
export type Mailbox = z.output<typeof mailboxSchema>;

export const REMIND_REPEATS = ['half-day', 'daily', 'weekend'] as const;
export const remindRepeatSchema = z.enum(REMIND_REPEATS).nullable();
export type RemindRepeat = z.output<typeof remindRepeatSchema>;

export const NOTIFY_BEFORE_MAX_MINUTES = 4320;
const notifyBeforeSchema = z.number().int().min(0).max(NOTIFY_BEFORE_MAX_MINUTES);

const personSchema = z.object({ id: z.string(), fullName: z.string().nullable(), avatarUrl: z.string().nullable() });

export const mailListItemSchema = z.looseObject({
  id: uuidSchema,
  subject: z.string().nullable(),
  snippet: z.string(),
  createdAt: timestampSchema,
  read: z.boolean(),
  bookmarked: z.boolean(),
  archived: z.boolean(),
  deleted: z.boolean(),
  silent: z.boolean(),
  sender: personSchema.optional(),
  isEncrypted: z.boolean(),
  recipientCount: z.number().int().nonnegative(),
  remindAt: timestampSchema.nullable(),
  remindRepeat: remindRepeatSchema,
  notifyBeforeMinutes: notifyBeforeSchema,
  reminderTimezone: z.string(),
  tags: z.array(z.object({ id: z.string(), name: z.string() })),
  status: z.string(),
});
export type MailListItem = z.output<typeof mailListItemSchema>;

export const recipientTypeSchema = z.enum(['to', 'cc', 'bcc']);
export type RecipientType = z.output<typeof recipientTypeSchema>;

export const mailRecipientSchema = z.object({
  userId: uuidSchema,
  recipientType: recipientTypeSchema,
  read: z.boolean(),
  user: z.object({ fullName: z.string().nullable() }),
});
export type MailRecipient = z.output<typeof mailRecipientSchema>;

export const mailAttachmentSchema = z.object({
  id: z.string(),
  fileName: z.string().nullable(),
  fileSize: z.number().nonnegative().nullable(),
  mimeType: z.string().nullable(),
});
export type MailAttachment = z.output<typeof mailAttachmentSchema>;

const replySchema = z.object({
  id: uuidSchema,
  sender: personSchema.optional(),
  createdAt: timestampSchema,
  subject: z.string().nullable(),
  snippet: z.string(),
});
export type MailReply = z.output<typeof replySchema>;

export const mailDetailSchema = mailListItemSchema.extend({
  body: z.string(),
  recipients: z.array(mailRecipientSchema),
  attachments: z.array(mailAttachmentSchema),
  replies: z.array(replySchema.nullable()),
  parent: z.object({ id: uuidSchema }).optional(),
  version: z.number().int(),
  updatedAt: timestampSchema,
});
export type MailDetail = z.output<typeof mailDetailSchema>;
export type MailRecord = MailListItem | MailDetail;

export function isMailDetail(record: MailRecord | undefined | null): record is MailDetail {
  return !!record && 'recipients' in record;
}

export const mailPageSchema = z.object({ items: z.array(mailListItemSchema), pageInfo: cursorPageInfoSchema });
export type MailPage = z.output<typeof mailPageSchema>;

export const mailCountsSchema = z.looseObject({ unread: z.number().int().nonnegative(), drafts: z.number().int().nonnegative() });

const flag = z.enum(['true', 'false']);
const idList = z.string().regex(/^[^,]+(,[^,]+)*$/);
const isoDay = z.string().regex(/^\d{4}-\d{2}-\d{2}$/);

export const mailListQuerySchema = z.object({
  mailbox: mailboxSchema,
  limit: z.coerce.number().int().min(1).max(100),
  cursor: z.string().min(1).optional(),
  dateFrom: isoDay.optional(),
  dateTo: isoDay.optional(),
  senderIds: idList.optional(),
  recipientIds: idList.optional(),
  tagIds: idList.optional(),
  read: flag.optional(),
  bookmarked: flag.optional(),
  hasReminder: flag.optional(),
  search: z.string().min(1).optional(),
});
export type MailListQuery = z.input<typeof mailListQuerySchema>;

export const mailStateChangeSchema = z
  .object({ read: z.boolean(), bookmarked: z.boolean(), archived: z.boolean(), silent: z.boolean() })
  .partial()
  .refine((change) => Object.keys(change).length > 0, { message: 'name at least one flag' });

export const mailStateSchema = z.object({
  read: z.boolean(),
  bookmarked: z.boolean(),
  archived: z.boolean(),
  deleted: z.boolean(),
  silent: z.boolean(),
});
export type MailState = z.output<typeof mailStateSchema>;

export const mailReminderSchema = z.object({
  remindAt: timestampSchema,
  remindRepeat: remindRepeatSchema,
  notifyBeforeMinutes: notifyBeforeSchema,
  timezone: z.string().min(1),
});
export type MailReminder = z.output<typeof mailReminderSchema>;

export const messageViewSchema = z.object({
  id: z.string(),
  user: personSchema.optional(),
  firstViewedAt: timestampSchema,
  lastViewedAt: timestampSchema,
});
export type MessageView = z.output<typeof messageViewSchema>;
export const messageViewsPageSchema = z.object({ items: z.array(messageViewSchema), pageInfo: cursorPageInfoSchema });
export const viewsQuerySchema = z.object({ limit: z.coerce.number().int().min(1).max(100), cursor: z.string().min(1).optional() });

export const attachmentAddressSchema = z.object({ url: z.string().url() });

// The most a sent body may weigh, in UTF-8 bytes (its HTML, or the envelope of an encrypted one):
// 512 KiB, some 250 pages of text, far beyond any real mail, since its pictures are only
// references to their files. The service refuses a heavier one.
export const MAIL_BODY_MAX_BYTES = 512 * 1024;

export function mailBodyBytes(body: string): number {
  let bytes = 0;
  for (let index = 0; index < body.length; index += 1) {
    const unit = body.charCodeAt(index);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    // A surrogate pair is four bytes, two for each half.
    else if (unit >= 0xd800 && unit <= 0xdfff) bytes += 2;
    else bytes += 3;
  }
  return bytes;
}

export const mailSendRequestSchema = z.object({
  draftId: z.string().optional(),
  parentId: uuidSchema.optional(),
  subject: z.string(),
  body: z.string(),
  to: z.array(uuidSchema),
  cc: z.array(uuidSchema),
  bcc: z.array(uuidSchema),
  tags: z.array(z.string()).optional(),
  attachmentIds: z.array(z.string()),
  // The files the body shows as pictures; the service cannot read them out of an encrypted body.
  inlineAttachmentIds: z.array(z.string()).optional(),
  isEncrypted: z.boolean().optional(),
});
export type MailSendRequest = z.input<typeof mailSendRequestSchema>;

export const encryptionKeyRecordSchema = z.object({ encryptionPublicKey: z.string().nullable() });
export const encryptionKeyChangeSchema = z.object({ encryptionPublicKey: z.string().min(1).max(1024) });
