// The chat service's records and request bodies, as the client and the test service read them.
// Further fields of the service's records are dropped; only those named here are used.
import { z } from 'zod';
import { uuidSchema, timestampSchema } from './identifiers';
import { cursorPageInfoSchema, limitQuerySchema } from './pagination';

export const CONVERSATION_TYPES = ['direct', 'group', 'channel', 'saved'] as const;
export const MEMBER_ROLES = ['admin', 'member'] as const;
export const MESSAGE_KINDS = ['user', 'callStarted', 'callEnded', 'callMissed', 'callDeclined'] as const;

export const memberRoleSchema = z.enum(MEMBER_ROLES);
export const messageKindSchema = z.enum(MESSAGE_KINDS);

export const chatAttachmentSchema = z.looseObject({
  id: z.string(),
  category: z.string(),
  fileName: z.string(),
});

export const ATTACHMENT_CATEGORIES = ['image', 'video', 'audio', 'voice', 'file'] as const;

// The whole attachment record the upload answers and messages carry.
export const chatAttachmentRecordSchema = z.object({
  id: z.string(),
  fileName: z.string(),
  fileSize: z.number().int().nonnegative(),
  mimeType: z.string(),
  category: z.enum(ATTACHMENT_CATEGORIES),
  width: z.number().nullable(),
  height: z.number().nullable(),
  durationMs: z.number().nullable(),
  waveform: z.string().nullable(),
  blurhash: z.string().nullable(),
  url: z.string(),
  thumbnailUrl: z.string().nullable(),
  previewUrl: z.string().nullable(),
  metadata: z
    .object({ title: z.string().nullable(), artist: z.string().nullable(), album: z.string().nullable(), codec: z.string().nullable() })
    .partial()
    .nullable(),
  compressed: z.boolean(),
});

export const chatAttachmentSummarySchema = z.object({
  id: z.string(),
  category: z.string(),
  fileName: z.string(),
});

export const messageSummarySchema = z.object({
  id: z.string(),
  senderId: uuidSchema,
  content: z.string(),
  kind: messageKindSchema,
  createdAt: timestampSchema,
  attachments: z.array(chatAttachmentSummarySchema),
});

export const chatReactionSchema = z.object({
  emoji: z.string().min(1).max(64),
  userId: uuidSchema,
});

export const messageStatusSchema = z.enum(['sending', 'pending', 'failed']);

export const chatMessageSchema = z.object({
  id: z.string(),
  conversationId: uuidSchema,
  parentId: uuidSchema.nullable(),
  replyToId: z.string().nullable(),
  replyTo: messageSummarySchema.nullable(),
  forwardedFrom: z.record(z.string(), z.unknown()).nullable(),
  senderId: uuidSchema,
  sender: z.looseObject({ fullName: z.string().nullable(), avatarUrl: z.string().nullable() }).nullable(),
  content: z.string(),
  kind: messageKindSchema,
  systemPayload: z.record(z.string(), z.unknown()).nullable(),
  attachments: z.array(chatAttachmentSchema),
  reactions: z.array(chatReactionSchema),
  replyCount: z.number().int(),
  isPinned: z.boolean(),
  pinnedAt: timestampSchema.nullable(),
  pinnedBy: uuidSchema.nullable(),
  createdAt: timestampSchema,
  updatedAt: timestampSchema,
  _status: messageStatusSchema.optional(),
  // Client-only: written here and not yet taken by the service.
  _unconfirmed: z.literal(true).optional(),
  // Client-only: the texts of the edits made here and still on their way, oldest first.
  _edits: z.array(z.string()).optional(),
});

export const personSummarySchema = z.object({
  id: uuidSchema,
  fullName: z.string().nullable(),
  avatarUrl: z.string().nullable(),
});

export const conversationMembershipSchema = z.object({
  role: memberRoleSchema,
  notificationLevel: z.enum(['all', 'none']),
  mutedUntil: timestampSchema.nullable(),
  isArchived: z.boolean(),
});

export const chatMemberSchema = z.object({
  userId: uuidSchema,
  role: memberRoleSchema,
  lastReadMessageId: z.string().nullable(),
  user: z.looseObject({ fullName: z.string().nullable(), avatarUrl: z.string().nullable() }),
});

export const chatConversationSchema = z.object({
  id: uuidSchema,
  type: z.enum(CONVERSATION_TYPES),
  name: z.string().nullable(),
  description: z.string().nullable(),
  avatarUrl: z.string().nullable(),
  colorIndex: z.number().int().nullable(),
  isOfficial: z.boolean(),
  createdBy: uuidSchema,
  createdAt: timestampSchema,
  updatedAt: timestampSchema,
  deletedAt: timestampSchema.nullable(),
  memberCount: z.number().int(),
  unreadCount: z.number().int(),
  lastMessage: messageSummarySchema.nullable(),
  peer: personSummarySchema.nullable().optional(),
  membership: conversationMembershipSchema.nullable(),
  members: z.array(chatMemberSchema).optional(),
});

export const chatSettingsSchema = z.object({
  dndEnabled: z.boolean(),
  dndUntil: timestampSchema.nullable(),
});

function pageOf<T extends z.ZodType>(item: T) {
  return z.object({ items: z.array(item), pageInfo: cursorPageInfoSchema });
}

export const conversationPageSchema = pageOf(chatConversationSchema);
export const messagePageSchema = pageOf(chatMessageSchema);
export const memberPageSchema = pageOf(chatMemberSchema);
export const pinPageSchema = pageOf(chatMessageSchema.nullable());

// --- requests -------------------------------------------------------------------------------

export const conversationListQuerySchema = z.object({
  cursor: z.string().min(1).optional(),
  limit: limitQuerySchema,
});

export const messageListQuerySchema = z.object({
  limit: limitQuerySchema,
  around: z.string().min(1).optional(),
  cursor: z.string().min(1).optional(),
  direction: z.enum(['before', 'after']).optional(),
});

export const memberListQuerySchema = z.object({ limit: limitQuerySchema });

export const searchQuerySchema = z.object({
  q: z.string().min(1),
  conversationId: uuidSchema,
  cursor: z.string().min(1).optional(),
  limit: limitQuerySchema,
});

export const createConversationBodySchema = z.union([
  z.object({ type: z.literal('direct'), userId: uuidSchema }),
  z.object({
    type: z.enum(['group', 'channel']),
    name: z.string().trim().min(1).max(200),
    description: z.string().max(2000).optional(),
    memberIds: z.array(uuidSchema),
    isOfficial: z.boolean().optional(),
  }),
]);

export const updateConversationBodySchema = z.object({
  name: z.string().trim().min(1).max(200).optional(),
  description: z.string().max(2000).nullable().optional(),
  colorIndex: z.number().int().nullable().optional(),
  isOfficial: z.boolean().optional(),
});

export const avatarAnswerSchema = z.looseObject({ avatarUrl: z.string().nullable() });

export const addMemberBodySchema = z.object({ userId: uuidSchema, role: memberRoleSchema.optional() });

export const membershipStateBodySchema = z.union([
  z.object({ lastReadMessageId: z.string().min(1) }),
  z.object({ mutedUntil: timestampSchema.nullable(), notificationLevel: z.enum(['all', 'none']).optional() }),
  z.object({ isArchived: z.boolean() }),
]);

export const MESSAGE_CONTENT_MAX = 20_000;

export const sendMessageBodySchema = z.object({
  id: uuidSchema.optional(),
  content: z.string().max(MESSAGE_CONTENT_MAX),
  replyToId: z.string().nullable().optional(),
  attachmentIds: z.array(z.string()).optional(),
});

export const forwardMessagesBodySchema = z.object({ sourceIds: z.array(z.string()).min(1) });
export const forwardAnswerSchema = z.object({ items: z.array(chatMessageSchema) });

export const editMessageBodySchema = z.object({ content: z.string().max(MESSAGE_CONTENT_MAX) });
export const reactionBodySchema = z.object({ emoji: z.string().min(1).max(64) });
export const removeReactionQuerySchema = z.object({ expected: z.string().min(1).max(64).optional() });

// The service marks a repeated send of a known client id so; any other conflict is a refusal.
export const DUPLICATE_MESSAGE_POINTER = '/id';

export type ChatConversation = z.output<typeof chatConversationSchema>;
export type ChatMessage = z.output<typeof chatMessageSchema>;
export type ChatMember = z.output<typeof chatMemberSchema>;
export type ChatSettings = z.output<typeof chatSettingsSchema>;
export type ChatReaction = z.output<typeof chatReactionSchema>;
export type ChatAttachment = z.output<typeof chatAttachmentSchema>;
export type ChatAttachmentRecord = z.output<typeof chatAttachmentRecordSchema>;
export type MessageSummary = z.output<typeof messageSummarySchema>;
export type ConversationMembership = z.output<typeof conversationMembershipSchema>;
export type MessageStatus = z.output<typeof messageStatusSchema>;
export type ConversationPage = z.output<typeof conversationPageSchema>;
export type MessagePageBody = z.output<typeof messagePageSchema>;
export type MemberPage = z.output<typeof memberPageSchema>;
export type PinPage = z.output<typeof pinPageSchema>;
export type CreateConversationBody = z.input<typeof createConversationBodySchema>;
export type UpdateConversationBody = z.input<typeof updateConversationBodySchema>;
