// The mail service's stored attachment: what an upload, a drive copy and the editor's picture
// upload are answered with.
import { z } from 'zod';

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
