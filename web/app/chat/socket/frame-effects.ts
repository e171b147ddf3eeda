// What each frame from the chat service does to the chat cache and the shared atoms.
import type { QueryClient } from '@tanstack/react-query';
import type { createStore } from 'jotai';
import type { ChatMessage, ChatSettings } from '../../contracts/chat';
import type { ChatServerFrame, FrameData, PresenceStatus } from '../../contracts/chat-socket';
import { CHAT_SOCKET_LIMITS } from '../../contracts/chat-socket';
import { infoPanelOpenAtom, pinsPanelOpenAtom, presenceByUserIdAtom, selectedConversationIdAtom, typingUsersAtom } from '../atoms';
import {
  holdsLatestPage,
  moveConversationToTop,
  patchCachedMembers,
  patchConversation,
  patchConversationLastMessageOnDelete,
  patchMessageEverywhere,
  readCachedConversations,
  removeConversationFromCache,
  removeMessageEverywhere,
  updateMessages,
  type MessagesEntry,
} from '../cache';
import { chatKeys } from '../keys';
import { chatMessages } from '../messages';
import { compareMessageOrder, temporaryMessageId, toMessageSummary, withReaction } from '../message-rules';
import { withServerChanges, withServerCopy } from '../waiting-edits';

export const TYPING_SHOWN_MS = 5_000;

type Store = ReturnType<typeof createStore>;

// The frames of calls and rings; the call host takes them.
export type CallFrame = Extract<ChatServerFrame, { event: `liveRoom${string}` | `ring${string}` }>;

export interface FrameHandlerInputs {
  client: QueryClient;
  store: Store;
  userId: string;
  timers: LiveTimers;
  notices: { info(text: string): void };
  onCallFrame?: (frame: CallFrame) => void;
  // Sticky notes linked to a deleted message lose their link.
  onMessageDeleted?: (messageId: string) => void;
}

export type ChatFrameHandler = (frame: ChatServerFrame) => void;

// Typing and presence expiry timers, all stopped when the socket's provider ends.
export class LiveTimers {
  readonly #all = new Set<ReturnType<typeof setTimeout>>();
  readonly #presence = new Map<string, ReturnType<typeof setTimeout>>();

  after(ms: number, run: () => void): ReturnType<typeof setTimeout> {
    const handle = setTimeout(() => {
      this.#all.delete(handle);
      run();
    }, ms);
    this.#all.add(handle);
    return handle;
  }

  replacePresence(userId: string, ms: number | null, run: () => void): void {
    const previous = this.#presence.get(userId);
    if (previous !== undefined) {
      clearTimeout(previous);
      this.#all.delete(previous);
      this.#presence.delete(userId);
    }
    if (ms !== null) this.#presence.set(userId, this.after(ms, run));
  }

  stopAll(): void {
    for (const handle of this.#all) clearTimeout(handle);
    this.#all.clear();
    this.#presence.clear();
  }
}

const UNREAD_KINDS = new Set<ChatMessage['kind']>(['user', 'callMissed', 'callDeclined']);

function invalidate(client: QueryClient, key: readonly unknown[]): void {
  void client.invalidateQueries({ queryKey: key, exact: true });
}

function findInEntry(entry: MessagesEntry, id: string): ChatMessage | null {
  for (const page of entry.pages) {
    for (const item of page.items) if (item.id === id) return item;
  }
  return null;
}

function replaceInEntry(entry: MessagesEntry, id: string, message: ChatMessage): MessagesEntry {
  return { ...entry, pages: entry.pages.map((page) => ({ ...page, items: page.items.map((item) => (item.id === id ? message : item)) })) };
}

function newMessage(inputs: FrameHandlerInputs, message: ChatMessage): void {
  const { client, store, userId } = inputs;
  updateMessages(client, message.conversationId, (entry) => {
    const cached = findInEntry(entry, message.id);
    // Another tab may have delivered this page's queued send: the service's copy ends its wait.
    if (cached) return cached._status || cached._unconfirmed ? replaceInEntry(entry, message.id, withServerCopy(cached, message)) : entry;
    // An attachment message in flight is known by the client id it was posted with.
    const optimisticId = temporaryMessageId(message.id);
    if (findInEntry(entry, optimisticId)) return replaceInEntry(entry, optimisticId, message);
    if (!holdsLatestPage(entry)) return entry;
    const [first, ...rest] = entry.pages;
    return first ? { ...entry, pages: [{ ...first, items: [message, ...first.items] }, ...rest] } : entry;
  });
  const counts = store.get(selectedConversationIdAtom) !== message.conversationId && message.senderId !== userId && UNREAD_KINDS.has(message.kind);
  moveConversationToTop(client, message.conversationId, toMessageSummary(message), (conversation) =>
    counts ? { ...conversation, unreadCount: (conversation.unreadCount ?? 0) + 1 } : conversation,
  );
}

function messageUpdated(inputs: FrameHandlerInputs, data: FrameData<'messageUpdated'>): void {
  const { client } = inputs;
  let merged: ChatMessage | null = null;
  patchMessageEverywhere(client, data.id, (message) => {
    // An edit this page queued and another tab delivered arrives here as the same text.
    merged = withServerChanges(message, data);
    return merged;
  });
  const listed = readCachedConversations(client).find((conversation) => conversation.id === data.conversationId);
  if (merged && listed?.lastMessage?.id === data.id) {
    const summary = toMessageSummary(merged);
    patchConversation(client, data.conversationId, (conversation) => ({ ...conversation, lastMessage: summary }));
  }
  if (data.isPinned === true) invalidate(client, chatKeys.pins(data.conversationId));
}

function userTyping(inputs: FrameHandlerInputs, { conversationId, userId }: FrameData<'userTyping'>): void {
  const { store, timers } = inputs;
  const present = store.get(typingUsersAtom)[conversationId] ?? [];
  if (!present.includes(userId)) store.set(typingUsersAtom, { ...store.get(typingUsersAtom), [conversationId]: [...present, userId] });
  timers.after(TYPING_SHOWN_MS, () => {
    const now = store.get(typingUsersAtom);
    const left = (now[conversationId] ?? []).filter((id) => id !== userId);
    const { [conversationId]: _gone, ...others } = now;
    store.set(typingUsersAtom, left.length ? { ...others, [conversationId]: left } : others);
  });
}

function setPresence(store: Store, userId: string, status: PresenceStatus): void {
  const map = store.get(presenceByUserIdAtom);
  if (map[userId] !== status) store.set(presenceByUserIdAtom, { ...map, [userId]: status });
}

function presenceUpdate(inputs: FrameHandlerInputs, { userId, status }: FrameData<'presenceUpdate'>): void {
  const { store, timers } = inputs;
  setPresence(store, userId, status);
  timers.replacePresence(userId, status === 'offline' ? null : CHAT_SOCKET_LIMITS.presenceExpiryMs, () => setPresence(store, userId, 'offline'));
}

// Ordered as the service orders messages, never by comparing ids as text.
function messageRead(inputs: FrameHandlerInputs, data: FrameData<'messageRead'>): void {
  const { client, userId } = inputs;
  patchCachedMembers(client, data.conversationId, (members) =>
    members.map((member) => (member.userId === data.userId ? { ...member, lastReadMessageId: data.lastReadMessageId } : member)),
  );
  if (data.userId !== userId) return;
  const conversation = readCachedConversations(client).find((candidate) => candidate.id === data.conversationId);
  const last = conversation?.lastMessage;
  if (last && last.id !== data.lastReadMessageId) {
    const read = findMessageAnywhere(client, data.conversationId, data.lastReadMessageId);
    // A read position the cache cannot place is not known to reach the last message.
    if (!read || compareMessageOrder(last, read) > 0) return;
  }
  patchConversation(client, data.conversationId, (current) => ({ ...current, unreadCount: 0 }));
}

function findMessageAnywhere(client: QueryClient, conversationId: string, messageId: string): ChatMessage | null {
  const entry = client.getQueryData<MessagesEntry>(chatKeys.messages(conversationId));
  return entry ? findInEntry(entry, messageId) : null;
}

function conversationGone(inputs: FrameHandlerInputs, conversationId: string): void {
  const { client, store } = inputs;
  removeConversationFromCache(client, conversationId);
  if (store.get(selectedConversationIdAtom) !== conversationId) return;
  store.set(selectedConversationIdAtom, null);
  store.set(infoPanelOpenAtom, false);
  store.set(pinsPanelOpenAtom, false);
}

export function createChatFrameHandler(inputs: FrameHandlerInputs): ChatFrameHandler {
  const { client, userId } = inputs;
  return (frame) => {
    switch (frame.event) {
      case 'newMessage':
        return newMessage(inputs, frame.data);
      case 'messageUpdated':
        return messageUpdated(inputs, frame.data);
      case 'messageDeleted':
        removeMessageEverywhere(client, frame.data.id);
        patchConversationLastMessageOnDelete(client, frame.data.conversationId, frame.data.id);
        invalidate(client, chatKeys.pins(frame.data.conversationId));
        inputs.onMessageDeleted?.(frame.data.id);
        return;
      case 'messagePinned':
        patchMessageEverywhere(client, frame.data.messageId, (message) => ({ ...message, isPinned: frame.data.pinned }));
        invalidate(client, chatKeys.pins(frame.data.conversationId));
        return;
      case 'reactionChanged':
        patchMessageEverywhere(client, frame.data.messageId, (message) => ({
          ...message,
          reactions: withReaction(message.reactions, frame.data.userId, frame.data.emoji),
        }));
        return;
      case 'userTyping':
        return userTyping(inputs, frame.data);
      case 'messageRead':
        return messageRead(inputs, frame.data);
      case 'chatSettingsUpdated':
        client.setQueryData<ChatSettings>(chatKeys.settings(), frame.data);
        return;
      case 'memberAdded':
        invalidate(client, chatKeys.members(frame.data.conversationId));
        if (frame.data.userId === userId) invalidate(client, chatKeys.conversations());
        return;
      case 'memberRemoved':
        if (frame.data.userId === userId) return conversationGone(inputs, frame.data.conversationId);
        invalidate(client, chatKeys.members(frame.data.conversationId));
        return;
      case 'conversationDeleted':
        return conversationGone(inputs, frame.data.id);
      case 'conversationUpdated': {
        const { id, ...fields } = frame.data;
        patchConversation(client, id, (conversation) => ({ ...conversation, ...fields }));
        return;
      }
      case 'presenceUpdate':
        return presenceUpdate(inputs, frame.data);
      case 'liveRoomParticipantMuted':
        if (frame.data.userId === userId) inputs.notices.info(chatMessages.mutedByManager);
        inputs.onCallFrame?.(frame);
        return;
      case 'liveRoomEnded':
        invalidate(client, chatKeys.conversations());
        inputs.onCallFrame?.(frame);
        return;
      case 'liveRoomStarted':
      case 'liveRoomParticipantJoined':
      case 'liveRoomParticipantLeft':
      case 'liveRoomParticipantRemoved':
      case 'liveRoomSuperseded':
      case 'ringStarted':
      case 'ringCancelled':
      case 'ringProgress':
        inputs.onCallFrame?.(frame);
        return;
      case 'pong':
      case 'error':
        return;
    }
  };
}
