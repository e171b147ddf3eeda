// Chat interface state shared by the data layer, the socket and the chat views.
import { atom } from 'jotai';
import type { ChatMessage } from '../contracts/chat';
import type { PresenceStatus } from '../contracts/chat-socket';
import type { ConversationFolder } from './list/conversation-filter';

export const selectedConversationIdAtom = atom<string | null>(null);
export const replyToMessageAtom = atom<ChatMessage | null>(null);
export const editingMessageAtom = atom<ChatMessage | null>(null);
export const pendingScrollMessageIdAtom = atom<string | null>(null);
export const jumpRequestAtom = atom(0);
export const pinsPanelOpenAtom = atom(false);
export const infoPanelOpenAtom = atom(false);
export const activeThreadIdAtom = atom<string | null>(null);
export const messageSearchOpenAtom = atom(false);
export const messageSearchQueryAtom = atom('');
export const messageSearchActiveIdAtom = atom<string | null>(null);
export const selectedMessageIdsAtom = atom<readonly string[]>([]);
export const forwardingMessageIdsAtom = atom<readonly string[] | null>(null);
export const typingUsersAtom = atom<Record<string, string[]>>({});
export const presenceByUserIdAtom = atom<Record<string, PresenceStatus>>({});

// The conversation list's folder and search text, shared by the sidebar and the small-screen list.
export const conversationFolderAtom = atom<ConversationFolder>('all');
export const conversationQueryAtom = atom('');
