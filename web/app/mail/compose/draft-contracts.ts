// What composing sends and receives: drafts with their versions.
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

