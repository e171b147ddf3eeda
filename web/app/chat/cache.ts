// The helpers through which every writer changes the chat cache: queries, mutations, the live
// socket and the composer. Each leaves the cache alone when the entry it changes is absent.
import type { InfiniteData, QueryClient } from '@tanstack/react-query';
import type { ChatConversation, ChatMember, ChatMessage, ConversationPage, MemberPage, MessagePageBody, MessageSummary } from '../contracts/chat';
import { changeEntry, changeEntryByKey } from './changes-during-fetch';
import { chatKeys, messagesKeyConversation } from './keys';
import { TEMPORARY_ID_PREFIX, toMessageSummary } from './message-rules';
import { entryOfWaitingSends, holdsLatestPage, previewMessage, withServiceCopies } from './shown-messages';
import { withServerCopy } from './waiting-edits';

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

// All messages once each: the service's in its order, then those written here that it has not
// taken yet, in the order they were written (a UUID version 7 id, with or without the prefix of
// an attachment message, orders them). The service places a message when it takes it, after every
// message it has, however long ago it was written. Where an entry holds both the service's copy
// of a message and one still waiting, the service's copy is shown.
export function flattenMessages(entry: MessagesEntry | undefined): ChatMessage[] {
  if (!entry) return [];
  const byId = new Map<string, ChatMessage>();
  for (const page of entry.pages) {
    for (const item of page.items) {
      const kept = byId.get(item.id);
      if (!kept) byId.set(item.id, item);
      else if (kept._unconfirmed && !item._unconfirmed) byId.set(item.id, withServerCopy(kept, item));
    }
  }
  const confirmed: { message: ChatMessage; at: number }[] = [];
  const waiting: { message: ChatMessage; order: string }[] = [];
  // Long histories are sorted again on every page: each message's time is read once.
  for (const message of byId.values()) {
    if (message._unconfirmed) waiting.push({ message, order: queueOrder(message.id) });
    else confirmed.push({ message, at: createdAtMs(message) });
  }
  confirmed.sort((a, b) => a.at - b.at);
  waiting.sort((a, b) => (a.order < b.order ? -1 : a.order > b.order ? 1 : 0));
  return [...confirmed.map(({ message }) => message), ...waiting.map(({ message }) => message)];
}

const queueOrder = (id: string) => (id.startsWith(TEMPORARY_ID_PREFIX) ? id.slice(TEMPORARY_ID_PREFIX.length) : id);

const createdTimes = new WeakMap<ChatMessage, number>();
export function createdAtMs(message: ChatMessage): number {
  let at = createdTimes.get(message);
  if (at === undefined) {
    at = Date.parse(message.createdAt);
    createdTimes.set(message, at);
  }
  return at;
}

export { holdsLatestPage };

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

// A conversation whose messages could not load (an outage) still shows what is typed there; the
// entry is marked stale, so the next chance to load it brings the service's history.
export function insertOptimisticMessage(client: QueryClient, conversationId: string, message: ChatMessage): void {
  const key = chatKeys.messages(conversationId);
  if (client.getQueryData(key) === undefined) {
    client.setQueryData<MessagesEntry>(key, entryOfWaitingSends([message]));
    void client.invalidateQueries({ queryKey: key, exact: true, refetchType: 'none' });
  }
  updateMessages(client, conversationId, (entry) => (holds(entry, message.id) ? entry : prependToFirstPage(entry, [message])));
}

// `messages` oldest first: each replaces a waiting copy of itself, or is added.
export function insertServerMessages(client: QueryClient, conversationId: string, messages: ChatMessage[]): void {
  updateMessages(client, conversationId, (entry) => withServiceCopies(entry, messages, true));
}

// The service's copy takes the place of the one shown under `id`. Made again on the answer of a
// fetch that began before it, which may not hold either: the copy is added there.
export function replaceOptimisticMessage(client: QueryClient, conversationId: string, id: string, message: ChatMessage): void {
  updateMessages(client, conversationId, (entry) =>
    holds(entry, id) ? mapMessageItems(entry, (items) => items.map((item) => (item.id === id ? message : item))) : withServiceCopies(entry, [message], true),
  );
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

// The list's preview after a write made here changed (failed, retried, discarded), where that
// write is or becomes the one it shows: the newest message that reaches people.
export function refreshPreview(client: QueryClient, conversationId: string, writtenId: string): void {
  const listed = readCachedConversations(client).find((conversation) => conversation.id === conversationId);
  if (!listed) return;
  const entry = client.getQueryData<MessagesEntry>(chatKeys.messages(conversationId));
  const showsWritten = listed.lastMessage === null || listed.lastMessage.id === writtenId;
  if (!entry || !holdsLatestPage(entry)) {
    if (showsWritten) void client.invalidateQueries({ queryKey: chatKeys.conversations(), exact: true });
    return;
  }
  const preview = previewMessage(flattenMessages(entry));
  if (preview?.id === listed.lastMessage?.id || !(showsWritten || preview?.id === writtenId)) return;
  patchConversation(client, conversationId, (conversation) => ({
    ...conversation,
    lastMessage: preview ? toMessageSummary(preview) : null,
    updatedAt: preview?.createdAt ?? conversation.updatedAt,
  }));
}
