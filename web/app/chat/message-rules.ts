// Pure rules over chat records: summaries, reactions, pins, edits and the optimistic message.
import type { ChatAttachment, ChatConversation, ChatMessage, ChatReaction, MessageStatus, MessageSummary } from '../contracts/chat';

export function toMessageSummary(
  message: Pick<ChatMessage, 'id' | 'senderId' | 'content' | 'kind' | 'createdAt' | 'attachments'>,
): MessageSummary {
  return {
    id: message.id,
    senderId: message.senderId,
    content: message.content,
    kind: message.kind,
    createdAt: message.createdAt,
    attachments: message.attachments.map(({ id, category, fileName }) => ({ id, category, fileName })),
  };
}

export function reactionOf(reactions: readonly ChatReaction[], userId: string): string | null {
  return reactions.find((reaction) => reaction.userId === userId)?.emoji ?? null;
}

export function withReaction(reactions: readonly ChatReaction[], userId: string, emoji: string | null): ChatReaction[] {
  const others = reactions.filter((reaction) => reaction.userId !== userId);
  return emoji === null ? others : [...others, { emoji, userId }];
}

export interface AggregatedReaction {
  emoji: string;
  count: number;
  users: string[];
  reacted: boolean;
}

export function aggregateReactions(reactions: readonly ChatReaction[], userId: string): AggregatedReaction[] {
  const byEmoji = new Map<string, AggregatedReaction>();
  for (const { emoji, userId: who } of reactions) {
    const entry = byEmoji.get(emoji) ?? { emoji, count: 0, users: [], reacted: false };
    entry.count += 1;
    entry.users.push(who);
    entry.reacted ||= who === userId;
    byEmoji.set(emoji, entry);
  }
  return [...byEmoji.values()];
}

export const EDITED_AFTER_MS = 1_000;

export function isEditedMessage(message: Pick<ChatMessage, 'createdAt' | 'updatedAt'>): boolean {
  const created = Date.parse(message.createdAt);
  const updated = Date.parse(message.updatedAt);
  return Number.isFinite(created) && Number.isFinite(updated) && updated - created > EDITED_AFTER_MS;
}

// Oldest first; equal times by id.
export function pinsInMessageOrder(pins: readonly ChatMessage[]): ChatMessage[] {
  return [...pins].sort((a, b) => Date.parse(a.createdAt) - Date.parse(b.createdAt) || a.id.localeCompare(b.id));
}

export function previousPinIndex(index: number, total: number): number {
  if (total <= 0) return 0;
  return (((index - 1 + total) % total) + total) % total;
}

// The service's order of messages: creation time, then id.
export function compareMessageOrder(a: Pick<ChatMessage, 'id' | 'createdAt'>, b: Pick<ChatMessage, 'id' | 'createdAt'>): number {
  return Date.parse(a.createdAt) - Date.parse(b.createdAt) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);
}

export function withResolvedPeer(conversation: ChatConversation, userId: string): ChatConversation {
  if (conversation.type !== 'direct' || conversation.peer || !conversation.members) return conversation;
  const other = conversation.members.find((member) => member.userId !== userId);
  if (!other) return conversation;
  return { ...conversation, peer: { id: other.userId, fullName: other.user.fullName, avatarUrl: other.user.avatarUrl } };
}

// Messages with attachments are shown under "temp-" and the client id they are posted with.
export const TEMPORARY_ID_PREFIX = 'temp-';

export function temporaryMessageId(clientId: string): string {
  return `${TEMPORARY_ID_PREFIX}${clientId}`;
}

export interface OptimisticMessageInput {
  tempId: string;
  conversationId: string;
  senderId: string;
  content: string;
  replyTo?: ChatMessage | null;
  attachments?: ChatAttachment[];
  status?: MessageStatus;
}

export function buildOptimisticMessage(input: OptimisticMessageInput, now = new Date()): ChatMessage {
  const at = now.toISOString();
  return {
    id: input.tempId,
    conversationId: input.conversationId,
    parentId: null,
    replyToId: input.replyTo?.id ?? null,
    replyTo: input.replyTo ? toMessageSummary(input.replyTo) : null,
    forwardedFrom: null,
    senderId: input.senderId,
    sender: null,
    content: input.content,
    kind: 'user',
    systemPayload: null,
    attachments: input.attachments ?? [],
    reactions: [],
    replyCount: 0,
    isPinned: false,
    pinnedAt: null,
    pinnedBy: null,
    createdAt: at,
    updatedAt: at,
    _status: input.status ?? 'sending',
    _unconfirmed: true,
  };
}
