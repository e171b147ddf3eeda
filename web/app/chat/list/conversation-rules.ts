// How a conversation is named and who may do what in it.
import type { ChatConversation } from '../../contracts/chat';
import { chatListMessages as text } from '../messages';

export interface DirectoryPerson {
  id: string;
  fullName: string | null;
  avatarUrl: string | null;
}

export type DirectoryMap = ReadonlyMap<string, DirectoryPerson>;

export const SAVED_PLACEHOLDER_ID = 'saved-messages:placeholder';

export function displayName(user: { fullName?: string | null } | null | undefined): string {
  return user?.fullName?.trim() || text.someone;
}

export function resolveDirectPeer(conversation: ChatConversation, userId: string, directory: DirectoryMap): DirectoryPerson | null {
  if (conversation.type !== 'direct') return null;
  if (conversation.peer) return conversation.peer;
  const other = conversation.members?.find((member) => member.userId !== userId);
  if (other) return { id: other.userId, fullName: other.user.fullName, avatarUrl: other.user.avatarUrl };
  for (const candidate of [conversation.lastMessage?.senderId, conversation.createdBy]) {
    if (candidate && candidate !== userId) {
      const found = directory.get(candidate);
      if (found) return found;
    }
  }
  return null;
}

export function conversationDisplayName(conversation: ChatConversation, peer: DirectoryPerson | null = conversation.peer ?? null): string {
  if (conversation.type === 'saved') return text.savedMessages;
  if (conversation.type === 'direct') return peer?.fullName?.trim() || text.someone;
  return conversation.name?.trim() || text.conversation;
}

export const conversationTypeLabel = (type: string): string => text.typeLabel[type] ?? text.conversation;
export const conversationTypeNoun = (type: string): string => text.typeNoun[type] ?? text.conversation;

export interface AvatarIdentity {
  id: string;
  name: string;
  avatarUrl: string | null;
  isOfficial: boolean;
}

export function conversationAvatarIdentity(conversation: ChatConversation, peer: DirectoryPerson | null): AvatarIdentity {
  if (conversation.type === 'direct' && peer) return { id: peer.id, name: displayName(peer), avatarUrl: peer.avatarUrl, isOfficial: false };
  return {
    id: conversation.id,
    name: conversationDisplayName(conversation, peer),
    avatarUrl: conversation.avatarUrl,
    isOfficial: conversation.type === 'channel' && conversation.isOfficial,
  };
}

export function savedPlaceholder(userId: string): ChatConversation {
  const epoch = new Date(0).toISOString();
  return {
    id: SAVED_PLACEHOLDER_ID,
    type: 'saved',
    name: null,
    description: null,
    avatarUrl: null,
    colorIndex: null,
    isOfficial: false,
    createdBy: userId,
    createdAt: epoch,
    updatedAt: epoch,
    deletedAt: null,
    memberCount: 1,
    unreadCount: 0,
    lastMessage: null,
    peer: null,
    membership: null,
  };
}

// --- permissions ------------------------------------------------------------------------------

type Conversation = Pick<ChatConversation, 'type' | 'membership'> | null | undefined;

export function canSendMessages(conversation: Conversation): boolean {
  if (!conversation?.membership) return false;
  return conversation.type !== 'channel' || conversation.membership.role === 'admin';
}

export function canAdministerConversation(conversation: Conversation, systemRole: string | null | undefined): boolean {
  if (!conversation) return false;
  if (conversation.type === 'channel' && systemRole === 'admin') return true;
  return conversation.membership?.role === 'admin';
}

export function canManageConversationMembers(conversation: Conversation, systemRole: string | null | undefined): boolean {
  return (conversation?.type === 'group' || conversation?.type === 'channel') && canAdministerConversation(conversation, systemRole);
}

export function canDeleteConversation(conversation: Conversation, systemRole: string | null | undefined): boolean {
  return conversation?.type !== 'saved' && canAdministerConversation(conversation, systemRole);
}

export function canCurateOfficialChannel(conversation: Conversation, systemRole: string | null | undefined): boolean {
  return conversation?.type === 'channel' && systemRole === 'admin';
}

export type ExitAction = 'delete' | 'leave' | null;

export function conversationExitAction(conversation: Conversation, systemRole: string | null | undefined): ExitAction {
  if (canDeleteConversation(conversation, systemRole)) return 'delete';
  if (conversation?.type === 'saved') return null;
  return conversation?.membership?.role === 'member' ? 'leave' : null;
}

export function isConversationMuted(membership: ChatConversation['membership'] | undefined, now = Date.now()): boolean {
  if (!membership) return false;
  if (membership.notificationLevel === 'none') return true;
  const until = membership.mutedUntil ? Date.parse(membership.mutedUntil) : Number.NaN;
  return Number.isFinite(until) && until > now;
}
