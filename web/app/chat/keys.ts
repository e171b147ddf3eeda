// Every key of the chat cache. Each is the key its endpoint family writes: the filled path
// first, so the cache's chat rules see every chat entry by its "/v1/chat/" path.
import type { QueryKey } from '@tanstack/react-query';
import {
  listChatConversationMembers,
  listChatConversations,
  listChatMessages,
  listChatPinnedMessages,
  readChatSettings,
  searchChatMessages,
} from './endpoints';

export const CHAT_PATH_PREFIX = '/v1/chat/';

export const chatKeys = {
  conversations: () => listChatConversations.queryKey(),
  messages: (conversationId: string) => listChatMessages.queryKey(conversationId),
  members: (conversationId: string) => listChatConversationMembers.queryKey(conversationId),
  pins: (conversationId: string) => listChatPinnedMessages.queryKey(conversationId),
  settings: () => readChatSettings.queryKey(),
  search: (conversationId: string, q: string) => searchChatMessages.queryKey({ conversationId, q }),
};

const head = (key: QueryKey): string => (typeof key[0] === 'string' ? key[0] : '');

// Stands in for the root of the chat cache in filters.
export function isChatKey(key: QueryKey): boolean {
  return head(key).startsWith(CHAT_PATH_PREFIX);
}

const MESSAGES_PATH = /^\/v1\/chat\/conversations\/([^/]+)\/messages$/;

// The conversation whose message pages the key names; null for any other key.
export function messagesKeyConversation(key: QueryKey): string | null {
  const match = MESSAGES_PATH.exec(head(key));
  return match ? decodeURIComponent(match[1]!) : null;
}

const SAVED_PATHS = [
  /^\/v1\/chat\/conversations$/,
  /^\/v1\/chat\/conversations\/[^/]+\/(members|pins)$/,
  /^\/v1\/chat\/me\/settings$/,
  /^\/v1\/chat\/search$/,
];

// The conversation list, members, pins, settings and search results; never message pages or
// live rooms.
export function isPersistedChatKey(key: QueryKey): boolean {
  const path = head(key);
  return SAVED_PATHS.some((pattern) => pattern.test(path));
}
