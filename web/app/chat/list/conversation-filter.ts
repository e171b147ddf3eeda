// Which conversations a folder and a search show, in which order, and the people a search finds.
import type { ChatConversation } from '../../contracts/chat';
import { conversationDisplayName, resolveDirectPeer, savedPlaceholder, type DirectoryMap, type DirectoryPerson } from './conversation-rules';
import { messageText } from './message-preview';

export const CONVERSATION_FOLDERS = ['all', 'groups', 'direct', 'channels', 'archived'] as const;
export type ConversationFolder = (typeof CONVERSATION_FOLDERS)[number] | 'unread';

const FOLDER_TYPE: Partial<Record<ConversationFolder, ChatConversation['type']>> = { groups: 'group', direct: 'direct', channels: 'channel' };

export function inFolder(conversation: ChatConversation, folder: ConversationFolder): boolean {
  const archived = conversation.membership?.isArchived === true;
  if (folder === 'archived') return archived;
  if (archived) return false;
  if (folder === 'all') return true;
  if (folder === 'unread') return conversation.unreadCount > 0;
  return conversation.type === FOLDER_TYPE[folder];
}

const normalise = (query: string) => query.trim().toLowerCase();

// The last message is matched by its text: its markup ("p", "class") would match everything.
function lastMessageText(conversation: ChatConversation): string {
  return conversation.lastMessage ? messageText(conversation.lastMessage.content).toLowerCase() : '';
}

function activityTime(conversation: ChatConversation): number {
  const time = Date.parse(conversation.lastMessage?.createdAt ?? conversation.updatedAt);
  return Number.isFinite(time) ? time : 0;
}

export function filterConversations(
  conversations: readonly ChatConversation[],
  folder: ConversationFolder,
  query: string,
  userId: string,
  directory: DirectoryMap,
): ChatConversation[] {
  const listed = conversations.some((conversation) => conversation.type === 'saved') ? [...conversations] : [...conversations, savedPlaceholder(userId)];
  const needle = normalise(query);
  return listed
    .filter((conversation) => inFolder(conversation, folder))
    .filter((conversation) => {
      if (!needle) return true;
      const title = conversationDisplayName(conversation, resolveDirectPeer(conversation, userId, directory)).toLowerCase();
      return title.includes(needle) || (conversation.name ?? '').toLowerCase().includes(needle) || lastMessageText(conversation).includes(needle);
    })
    .map((conversation, index) => ({ conversation, index, time: activityTime(conversation) }))
    .sort((a, b) => b.time - a.time || a.index - b.index)
    .map(({ conversation }) => conversation);
}

// The small-screen start page keeps the service's order and knows no placeholder.
export function filterStartPageConversations(conversations: readonly ChatConversation[], folder: ConversationFolder, query: string): ChatConversation[] {
  const needle = normalise(query);
  return conversations.filter(
    (conversation) =>
      inFolder(conversation, folder) &&
      (!needle || (conversation.name ?? '').toLowerCase().includes(needle) || lastMessageText(conversation).includes(needle)),
  );
}

export interface FoundPerson extends DirectoryPerson {
  isSelf: boolean;
}

export const PEOPLE_SEARCH_LIMIT = 12;

function directPeerIds(conversations: readonly ChatConversation[], userId: string): Set<string> {
  const ids = new Set<string>();
  for (const conversation of conversations) {
    if (conversation.type !== 'direct') continue;
    if (conversation.peer) ids.add(conversation.peer.id);
    for (const member of conversation.members ?? []) if (member.userId !== userId) ids.add(member.userId);
  }
  return ids;
}

export function searchPeople(
  users: readonly DirectoryPerson[],
  query: string,
  userId: string,
  conversations: readonly ChatConversation[],
  limit = PEOPLE_SEARCH_LIMIT,
): FoundPerson[] {
  const needle = normalise(query);
  if (!needle) return [];
  const known = directPeerIds(conversations, userId);
  const rank = (user: DirectoryPerson) => (user.id === userId ? 0 : (user.fullName ?? '').toLowerCase().startsWith(needle) ? 1 : 2);
  return users
    .filter((user) => (user.id === userId || !known.has(user.id)) && (user.fullName ?? '').toLowerCase().includes(needle))
    .map((user, index) => ({ user, index, rank: rank(user) }))
    .sort((a, b) => a.rank - b.rank || a.index - b.index)
    .slice(0, limit)
    .map(({ user }) => ({ id: user.id, fullName: user.fullName, avatarUrl: user.avatarUrl, isSelf: user.id === userId }));
}
