// Small chat records for tests.
import { QueryClient } from '@tanstack/react-query';
import type { ChatConversation, ChatMessage } from '../contracts/chat';
import type { ConversationsEntry, MessageAnchor, MessagesEntry } from './cache';
import { chatKeys } from './keys';

export const ME = '00000000-0000-4000-8000-000000000001';
export const PEER = '00000000-0000-4000-8000-000000000002';
export const CONVERSATION = '00000000-0000-4000-8000-0000000000c1';
export const OTHER_CONVERSATION = '00000000-0000-4000-8000-0000000000c2';

const at = (second: number) => new Date(Date.UTC(2026, 0, 1, 0, 0, second)).toISOString();

export function message(id: string, second: number, fields: Partial<ChatMessage> = {}): ChatMessage {
  return {
    id,
    conversationId: CONVERSATION,
    parentId: null,
    replyToId: null,
    replyTo: null,
    forwardedFrom: null,
    senderId: PEER,
    sender: null,
    content: `<p>${id}</p>`,
    kind: 'user',
    systemPayload: null,
    attachments: [],
    reactions: [],
    replyCount: 0,
    isPinned: false,
    pinnedAt: null,
    pinnedBy: null,
    createdAt: at(second),
    updatedAt: at(second),
    ...fields,
  };
}

export function conversation(id: string, fields: Partial<ChatConversation> = {}): ChatConversation {
  return {
    id,
    type: 'group',
    name: id,
    description: null,
    avatarUrl: null,
    colorIndex: null,
    isOfficial: false,
    createdBy: ME,
    createdAt: at(0),
    updatedAt: at(0),
    deletedAt: null,
    memberCount: 2,
    unreadCount: 0,
    lastMessage: null,
    membership: null,
    ...fields,
  };
}

export function messagesEntry(items: ChatMessage[], anchor: MessageAnchor = 'tail', hasMore = false): MessagesEntry {
  return { pages: [{ items, pageInfo: { nextCursor: null, hasMore }, anchor }], pageParams: [null] };
}

export function conversationsEntry(items: ChatConversation[]): ConversationsEntry {
  return { pages: [{ items, pageInfo: { nextCursor: null, hasMore: false } }], pageParams: [null] };
}

export function chatClient(conversations: ChatConversation[], messages: Record<string, MessagesEntry> = {}): QueryClient {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity } } });
  client.setQueryData(chatKeys.conversations(), conversationsEntry(conversations));
  for (const [id, entry] of Object.entries(messages)) client.setQueryData(chatKeys.messages(id), entry);
  return client;
}
