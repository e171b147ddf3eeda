// How much a toast may reveal, from least to most.
import { z } from 'zod';
import { uuidSchema } from '../identifiers';
import { avatarUrlSchema, displayTextSchema } from './text';

export const PREVIEW_LEVELS = ['organization-only', 'sender-only', 'sender-and-preview'] as const;
export const previewLevelSchema = z.enum(PREVIEW_LEVELS);
export type PreviewLevel = z.output<typeof previewLevelSchema>;

export function previewLevelRank(level: PreviewLevel): number {
  return PREVIEW_LEVELS.indexOf(level);
}

const organizationName = displayTextSchema(160);
const senderName = displayTextSchema(160);

export const notificationPreviewSchema = z.discriminatedUnion('level', [
  z.strictObject({
    level: z.literal('sender-and-preview'),
    organizationName,
    senderName,
    excerpt: displayTextSchema(500),
    senderId: uuidSchema.optional(),
    avatarUrl: avatarUrlSchema.optional(),
  }),
  z.strictObject({
    level: z.literal('sender-only'),
    organizationName,
    senderName,
    senderId: uuidSchema.optional(),
    avatarUrl: avatarUrlSchema.optional(),
  }),
  z.strictObject({ level: z.literal('organization-only'), organizationName }),
]);

export type NotificationPreview = z.output<typeof notificationPreviewSchema>;
