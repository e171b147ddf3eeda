// What composing sends and receives: drafts with their versions, and the stored attachment a
// file upload or a drive copy answers with.
import { z } from 'zod';

export const draftRequestSchema = z.object({
  subject: z.string(),
  body: z.string(),
  to: z.array(z.string()),
  cc: z.array(z.string()),
  bcc: z.array(z.string()),
  tags: z.array(z.string()),
  attachmentIds: z.array(z.string()),
});
export type DraftRequest = z.output<typeof draftRequestSchema>;

export const draftUpdateSchema = draftRequestSchema.extend({ version: z.number().int().min(1) });

export const draftRecordSchema = draftRequestSchema.extend({
  id: z.string(),
  createdAt: z.string(),
  updatedAt: z.string(),
  version: z.number().int(),
});
export type DraftRecord = z.output<typeof draftRecordSchema>;

export const mailAttachmentRecordSchema = z.looseObject({
  id: z.string(),
  messageId: z.string().nullable(),
  fileName: z.string(),
  fileSize: z.number().nonnegative(),
  mimeType: z.string(),
  createdAt: z.string(),
  url: z.string(),
  urlExpiresAt: z.string(),
});
export type MailAttachmentRecord = z.output<typeof mailAttachmentRecordSchema>;
