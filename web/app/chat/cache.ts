// The helpers through which every writer changes the chat cache: queries, mutations, the live
// socket and the composer. Each leaves the cache alone when the entry it changes is absent.
import type { InfiniteData, QueryClient } from '@tanstack/react-query';
import type { ChatConversation, ChatMember, ChatMessage, ConversationPage, MemberPage, MessagePageBody, MessageSummary } from '../contracts/chat';
import { changeEntry, changeEntryByKey } from './changes-during-fetch';
import { chatKeys, messagesKeyConversation } from './keys';
import { toMessageSummary } from './message-rules';

export type MessageAnchor = 'tail' | 'around' | 'newer' | 'older';
export type MessagePage = MessagePageBody & { anchor: MessageAnchor };
export type MessagePageParam = { around: string } | { cursor: string; direction: 'before' | 'after' } | null;
export type MessagesEntry = InfiniteData<MessagePage, MessagePageParam>;
export type ConversationsEntry = InfiniteData<ConversationPage, string | null>;

function uniqueById<T extends { id: string }>(items: Iterable<T>): T[] {
  const seen = new Set<string>();
  const unique: T[] = [];
  for (const item of items) {
    if (seen.has(item.id)) continue;
    seen.add(item.id);
    unique.push(item);
  }
  return unique;
}

export function flattenConversations(entry: ConversationsEntry | undefined): ChatConversation[] {
  return entry ? uniqueById(entry.pages.flatMap((page) => page.items)) : [];
}

// All messages once each, oldest first. The service places a message when it takes it, after
// every message it has: one written here that it has not taken yet comes after those, however
// long ago it was written (a queue left by an earlier page may still be on its way before it).
export function flattenMessages(entry: MessagesEntry | undefined): ChatMessage[] {
  if (!entry) return [];
  // Long histories are sorted again on every page: each message's time is read once.
  return uniqueById(entry.pages.flatMap((page) => page.items))
    .map((message) => ({ message, unconfirmed: message._unconfirmed ? 1 : 0, at: createdAtMs(message) }))
    .sort((a, b) => a.unconfirmed - b.unconfirmed || a.at - b.at)
    .map(({ message }) => message);
}

const createdTimes = new WeakMap<ChatMessage, number>();
export function createdAtMs(message: ChatMessage): number {
  let at = createdTimes.get(message);
  if (at === undefined) {
    at = Date.parse(message.createdAt);
    createdTimes.set(message, at);
  }
  return at;
}

// The live socket adds new messages only to an entry that reaches the newest message.
export function holdsLatestPage(entry: MessagesEntry): boolean {
  const first = entry.pages[0];
  return first !== undefined && (first.anchor === 'tail' || (first.anchor === 'newer' && !first.pageInfo.hasMore));
}

export function readCachedConversations(client: QueryClient): ChatConversation[] {
  return flattenConversations(client.getQueryData<ConversationsEntry>(chatKeys.conversations()));
}

function updateConversations(client: QueryClient, update: (entry: ConversationsEntry) => ConversationsEntry): void {
  client.setQueryData<ConversationsEntry>(chatKeys.conversations(), (entry) => (entry ? update(entry) : entry));
}

// `update` must leave an entry that already shows the change as it is: it is made again on the
// answer of a fetch of the entry that was under way.
export function updateMessages(client: QueryClient, conversationId: string, update: (entry: MessagesEntry) => MessagesEntry): void {
  changeEntryByKey(client, chatKeys.messages(conversationId), update);
}

function mapMessageItems(entry: MessagesEntry, map: (items: ChatMessage[]) => ChatMessage[]): MessagesEntry {
  return { ...entry, pages: entry.pages.map((page) => ({ ...page, items: map(page.items) })) };
}

function prependToFirstPage(entry: MessagesEntry, messages: ChatMessage[]): MessagesEntry {
  const [first, ...rest] = entry.pages;
  if (!first) return entry;
  return { ...entry, pages: [{ ...first, items: [...messages, ...first.items] }, ...rest] };
}

export function patchConversation(client: QueryClient, conversationId: string, update: (conversation: ChatConversation) => ChatConversation): void {
  updateConversations(client, (entry) => ({
    ...entry,
    pages: entry.pages.map((page) =>
      page.items.some((item) => item.id === conversationId)
        ? { ...page, items: page.items.map((item) => (item.id === conversationId ? update(item) : item)) }
        : page,
    ),
  }));
}

export function upsertConversationToTop(client: QueryClient, conversation: ChatConversation): void {
  client.setQueryData<ConversationsEntry>(chatKeys.conversations(), (entry) => {
    if (!entry) return { pages: [{ items: [conversation], pageInfo: { nextCursor: null, hasMore: false } }], pageParams: [null] };
    const pages = entry.pages.map((page) => ({ ...page, items: page.items.filter((item) => item.id !== conversation.id) }));
    const [first, ...rest] = pages;
    if (!first) return { ...entry, pages: [{ items: [conversation], pageInfo: { nextCursor: null, hasMore: false } }] };
    return { ...entry, pages: [{ ...first, items: [conversation, ...first.items] }, ...rest] };
  });
}

export function moveConversationToTop(
  client: QueryClient,
  conversationId: string,
  summary: MessageSummary | null,
  update: (conversation: ChatConversation) => ChatConversation = (conversation) => conversation,
): void {
  const listed = readCachedConversations(client).find((conversation) => conversation.id === conversationId);
  if (!listed) return;
  const changed = update(listed);
  upsertConversationToTop(client, { ...changed, lastMessage: summary, updatedAt: summary?.createdAt ?? changed.updatedAt });
}

export function bumpConversation(client: QueryClient, conversationId: string, message: ChatMessage): void {
  moveConversationToTop(client, conversationId, toMessageSummary(message));
}

export function removeConversationFromCache(client: QueryClient, conversationId: string): void {
  updateConversations(client, (entry) => ({
    ...entry,
    pages: entry.pages.map((page) => ({ ...page, items: page.items.filter((item) => item.id !== conversationId) })),
  }));
  for (const key of [chatKeys.messages(conversationId), chatKeys.members(conversationId), chatKeys.pins(conversationId)]) {
    client.removeQueries({ queryKey: key, exact: true });
  }
}

const holds = (entry: MessagesEntry, id: string) => entry.pages.some((page) => page.items.some((item) => item.id === id));

export function insertOptimisticMessage(client: QueryClient, conversationId: string, message: ChatMessage): void {
  updateMessages(client, conversationId, (entry) => (holds(entry, message.id) ? entry : prependToFirstPage(entry, [message])));
}

// `messages` oldest first; those already cached are left out.
export function insertServerMessages(client: QueryClient, conversationId: string, messages: ChatMessage[]): void {
  updateMessages(client, conversationId, (entry) => {
    const cached = new Set(entry.pages.flatMap((page) => page.items.map((item) => item.id)));
    const fresh = messages.filter((message) => !cached.has(message.id));
    return fresh.length ? prependToFirstPage(entry, [...fresh].reverse()) : entry;
  });
}

export function replaceOptimisticMessage(client: QueryClient, conversationId: string, id: string, message: ChatMessage): void {
  updateMessages(client, conversationId, (entry) => mapMessageItems(entry, (items) => items.map((item) => (item.id === id ? message : item))));
}

export function removeOptimisticMessage(client: QueryClient, conversationId: string, id: string): void {
  updateMessages(client, conversationId, (entry) => mapMessageItems(entry, (items) => items.filter((item) => item.id !== id)));
}

export function patchCachedMessage(client: QueryClient, conversationId: string, id: string, patch: (message: ChatMessage) => ChatMessage): void {
  updateMessages(client, conversationId, (entry) => mapMessageItems(entry, (items) => items.map((item) => (item.id === id ? patch(item) : item))));
}

// Every messages entry that holds the message, or may hold it once its fetch lands.
function changeEverywhere(client: QueryClient, id: string, map: (items: ChatMessage[]) => ChatMessage[]): void {
  for (const query of client.getQueryCache().findAll({ predicate: (query) => messagesKeyConversation(query.queryKey) !== null })) {
    const entry = query.state.data as MessagesEntry | undefined;
    if (query.state.fetchStatus === 'idle' && !(entry && holds(entry, id))) continue;
    changeEntry(client, query, (current) => (holds(current, id) ? mapMessageItems(current, map) : current));
  }
}

export function patchMessageEverywhere(client: QueryClient, id: string, patch: (message: ChatMessage) => ChatMessage): void {
  changeEverywhere(client, id, (items) => items.map((item) => (item.id === id ? patch(item) : item)));
}

export function removeMessageEverywhere(client: QueryClient, id: string): void {
  changeEverywhere(client, id, (items) => items.filter((item) => item.id !== id));
}

export function patchOptimisticAttachment(
  client: QueryClient,
  conversationId: string,
  messageId: string,
  localId: string,
  patch: Record<string, unknown>,
): void {
  patchCachedMessage(client, conversationId, messageId, (message) => ({
    ...message,
    attachments: message.attachments.map((attachment) => (attachment._localId === localId ? { ...attachment, ...patch } : attachment)),
  }));
}

export function findCachedMessage(client: QueryClient, conversationId: string, messageId: string): ChatMessage | null {
  const entry = client.getQueryData<MessagesEntry>(chatKeys.messages(conversationId));
  for (const page of entry?.pages ?? []) {
    const found = page.items.find((item) => item.id === messageId);
    if (found) return found;
  }
  return null;
}

export function patchConversationLastMessageOnDelete(client: QueryClient, conversationId: string, messageId: string): void {
  const listed = readCachedConversations(client).find((conversation) => conversation.id === conversationId);
  if (listed?.lastMessage?.id !== messageId) return;
  const entry = client.getQueryData<MessagesEntry>(chatKeys.messages(conversationId));
  if (entry) {
    const newest = entry.pages
      .flatMap((page) => page.items)
      .filter((item) => item.id !== messageId)
      .reduce<ChatMessage | null>((best, item) => (best === null || item.createdAt > best.createdAt ? item : best), null);
    patchConversation(client, conversationId, (conversation) => ({
      ...conversation,
      lastMessage: newest ? toMessageSummary(newest) : null,
      updatedAt: newest?.createdAt ?? conversation.updatedAt,
    }));
  }
  void client.invalidateQueries({ queryKey: chatKeys.conversations(), exact: true });
}

export function patchCachedMembers(client: QueryClient, conversationId: string, update: (members: ChatMember[]) => ChatMember[]): void {
  client.setQueryData<MemberPage>(chatKeys.members(conversationId), (page) => (page ? { ...page, items: update(page.items) } : page));
}
