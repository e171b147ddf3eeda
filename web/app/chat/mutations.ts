// The chat's mutation hooks: the six queued writes, and the writes that go straight to the
// service and change the cache from its answer.
import { useMutation, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useStore } from 'jotai';
import { useCallback, useMemo } from 'react';
import type { ChatConversation, ChatMessage, ConversationMembership } from '../contracts/chat';
import { outbox } from '../outbox/outbox';
import { useAuth } from '../session/auth-context';
import {
  bumpConversation,
  insertServerMessages,
  patchCachedMembers,
  patchConversation,
  readCachedConversations,
  removeConversationFromCache,
  upsertConversationToTop,
} from './cache';
import {
  addChatConversationMember,
  createChatConversation,
  deleteChatConversation,
  forwardChatMessages,
  leaveChatConversation,
  openSavedChatConversation,
  removeChatConversationAvatar,
  removeChatConversationMember,
  setChatConversationAvatar,
  updateChatConversation,
  updateChatMembershipState,
} from './endpoints';
import { chatKeys } from './keys';
import { withResolvedPeer } from './message-rules';
import { invalidateConversationList } from './queries';
import {
  deleteMessage,
  editMessage,
  markRead,
  sendMessage,
  setReaction,
  togglePin,
  type ChatWriteContext,
  type MessageRef,
  type SendMessageArgs,
} from './outbox-writes';

function useWriteContext(): ChatWriteContext {
  const client = useQueryClient();
  const store = useStore();
  return useMemo(() => ({ client, store, outbox, isOnline: () => globalThis.navigator?.onLine !== false }), [client, store]);
}

const useUserId = () => useAuth().user?.id ?? '';

// A queued write only touches the cache and the offline database, so it must run on the
// person's action even while the browser is offline; the query library would hold it otherwise.
const QUEUED = { networkMode: 'always' } as const;

export function useSendMessage() {
  const context = useWriteContext();
  return useMutation({ ...QUEUED, mutationFn: (args: SendMessageArgs) => sendMessage(context, args) });
}

export function useEditMessage() {
  const context = useWriteContext();
  const userId = useUserId();
  return useMutation({ ...QUEUED, mutationFn: (args: MessageRef & { content: string }) => editMessage(context, userId, args) });
}

export function useDeleteMessage() {
  const context = useWriteContext();
  const userId = useUserId();
  return useMutation({ ...QUEUED, mutationFn: (args: MessageRef) => deleteMessage(context, userId, args) });
}

export function useSetReaction() {
  const context = useWriteContext();
  return useMutation({ ...QUEUED, mutationFn: (args: MessageRef & { emoji: string; userId: string }) => setReaction(context, args) });
}

export function useTogglePin() {
  const context = useWriteContext();
  const userId = useUserId();
  return useMutation({ ...QUEUED, mutationFn: (args: MessageRef & { isPinned: boolean }) => togglePin(context, userId, args) });
}

export function useMarkRead() {
  const context = useWriteContext();
  const userId = useUserId();
  return useMutation({ ...QUEUED, mutationFn: (args: MessageRef) => markRead(context, userId, args) });
}

// --- straight to the service ----------------------------------------------------------------

export interface ConversationForm {
  type: 'group' | 'channel';
  name: string;
  description?: string;
  memberIds: string[];
  isOfficial?: boolean;
}

export function useCreateConversation() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (form: ConversationForm) => {
      const description = form.description?.trim();
      return createChatConversation.request({
        type: form.type,
        name: form.name.trim(),
        ...(description ? { description } : {}),
        memberIds: form.memberIds,
        ...(form.type === 'channel' ? { isOfficial: form.isOfficial ?? false } : {}),
      });
    },
    onSuccess: (conversation) => upsertConversationToTop(client, conversation),
  });
}

export function useCreateDm() {
  const client = useQueryClient();
  const userId = useUserId();
  return useMutation({
    mutationFn: (peerId: string) => createChatConversation.request({ type: 'direct', userId: peerId }),
    onSuccess: (conversation) => upsertConversationToTop(client, withResolvedPeer(conversation, userId)),
  });
}

export async function openSavedConversation(client: QueryClient): Promise<string> {
  const saved = readCachedConversations(client).find((conversation) => conversation.type === 'saved');
  if (saved) return saved.id;
  const conversation = await openSavedChatConversation.request();
  upsertConversationToTop(client, conversation);
  return conversation.id;
}

export function useOpenSavedConversation() {
  const client = useQueryClient();
  return { open: useCallback(() => openSavedConversation(client), [client]) };
}

export function useUpdateConversation() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ id, ...fields }: { id: string } & Parameters<typeof updateChatConversation.request>[1]) =>
      updateChatConversation.request(id, fields),
    onSuccess: (answer) =>
      patchConversation(client, answer.id, (conversation) => ({
        ...conversation,
        name: answer.name,
        description: answer.description,
        avatarUrl: answer.avatarUrl,
        colorIndex: answer.colorIndex,
        isOfficial: answer.isOfficial,
      })),
  });
}

export async function uploadConversationAvatar(client: QueryClient, conversationId: string, file: Blob): Promise<void> {
  const answer = await setChatConversationAvatar.request(conversationId, { file });
  patchConversation(client, conversationId, (conversation) => ({ ...conversation, avatarUrl: answer.avatarUrl }));
}

export async function removeConversationAvatar(client: QueryClient, conversationId: string): Promise<void> {
  await removeChatConversationAvatar.request(conversationId);
  patchConversation(client, conversationId, (conversation) => ({ ...conversation, avatarUrl: null }));
}

export function useAddMember() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ conversationId, userId, role }: { conversationId: string; userId: string; userName?: string; role?: 'admin' | 'member' }) =>
      addChatConversationMember.request(conversationId, { userId, ...(role ? { role } : {}) }),
    onSuccess: (_answer, { conversationId }) => {
      void client.invalidateQueries({ queryKey: chatKeys.members(conversationId), exact: true });
      void invalidateConversationList(client);
    },
  });
}

export function useRemoveMember() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ conversationId, userId }: { conversationId: string; userId: string; userName?: string }) =>
      removeChatConversationMember.request(conversationId, userId),
    onSuccess: (_answer, { conversationId, userId }) => {
      patchCachedMembers(client, conversationId, (members) => members.filter((member) => member.userId !== userId));
      void invalidateConversationList(client);
    },
  });
}

export function useDeleteConversation() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (conversationId: string) => deleteChatConversation.request(conversationId),
    onSuccess: (_answer, conversationId) => removeConversationFromCache(client, conversationId),
  });
}

export function useLeaveConversation() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (conversationId: string) => leaveChatConversation.request(conversationId),
    onSuccess: (_answer, conversationId) => removeConversationFromCache(client, conversationId),
  });
}

function useMembershipChange<Choice>(conversation: ChatConversation, body: (choice: Choice) => Parameters<typeof updateChatMembershipState.request>[1]) {
  const client = useQueryClient();
  const mutation = useMutation({
    mutationFn: (choice: Choice) => updateChatMembershipState.request(conversation.id, body(choice)),
    onSuccess: (membership: ConversationMembership) => patchConversation(client, conversation.id, (current) => ({ ...current, membership })),
  });
  return { ...mutation, change: mutation.mutateAsync };
}

export function useConversationMute(conversation: ChatConversation) {
  return useMembershipChange(conversation, (choice: { mutedUntil: string | null; notificationLevel?: 'all' | 'none' }) => choice);
}

export function useConversationArchive(conversation: ChatConversation) {
  return useMembershipChange(conversation, (isArchived: boolean) => ({ isArchived }));
}

export interface ForwardOutcome {
  delivered: string[];
  failed: string[];
}

// One target after another; a failed target does not stop the others.
export async function forwardMessages(client: QueryClient, sourceIds: string[], targetIds: string[]): Promise<ForwardOutcome> {
  const outcome: ForwardOutcome = { delivered: [], failed: [] };
  for (const targetId of targetIds) {
    try {
      const { items } = await forwardChatMessages.request(targetId, { sourceIds });
      insertServerMessages(client, targetId, items);
      const newest: ChatMessage | undefined = items[items.length - 1];
      if (newest) bumpConversation(client, targetId, newest);
      outcome.delivered.push(targetId);
    } catch {
      outcome.failed.push(targetId);
    }
  }
  return outcome;
}

export function useForwardMessages() {
  const client = useQueryClient();
  return useMutation({ mutationFn: ({ sourceIds, targetIds }: { sourceIds: string[]; targetIds: string[] }) => forwardMessages(client, sourceIds, targetIds) });
}

export class SaveMessagesError extends Error {}

export function useSaveMessages() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async (messageIds: string[]) => {
      const savedId = await openSavedConversation(client);
      const outcome = await forwardMessages(client, messageIds, [savedId]);
      if (outcome.delivered.length === 0) throw new SaveMessagesError('no message reached the saved conversation');
      return outcome;
    },
  });
}
