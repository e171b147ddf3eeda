// What each queued chat write keeps in the offline database until it is delivered. The rows
// outlive the page that wrote them, so they are checked when read.
import { z } from 'zod';

export const sendPayloadSchema = z.object({
  id: z.string(),
  conversationId: z.string(),
  content: z.string(),
  replyToId: z.string().nullable(),
  attachmentIds: z.array(z.string()),
  // An edit was folded in after the send had been tried.
  editedAfterTry: z.boolean().optional(),
});
export const editPayloadSchema = z.object({ messageId: z.string(), content: z.string() });
export const deletePayloadSchema = z.object({ messageId: z.string() });
export const reactPayloadSchema = z.object({ messageId: z.string(), emoji: z.string().nullable(), expected: z.string().optional() });
export const pinPayloadSchema = z.object({ conversationId: z.string(), messageId: z.string(), pinned: z.boolean() });
export const readPayloadSchema = z.object({ conversationId: z.string(), messageId: z.string() });

export type SendPayload = z.output<typeof sendPayloadSchema>;
export type EditPayload = z.output<typeof editPayloadSchema>;
export type DeletePayload = z.output<typeof deletePayloadSchema>;
export type ReactPayload = z.output<typeof reactPayloadSchema>;
export type PinPayload = z.output<typeof pinPayloadSchema>;
export type ReadPayload = z.output<typeof readPayloadSchema>;
