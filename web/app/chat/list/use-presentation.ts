// The signed-in person, the directory by id, and how one conversation is shown.
import { useMemo } from 'react';
import type { ChatConversation } from '../../contracts/chat';
import { usePeopleDirectory } from '../../people/people-directory';
import { useAuth } from '../../session/auth-context';
import { conversationAvatarIdentity, conversationDisplayName, resolveDirectPeer, type DirectoryMap } from './conversation-rules';

export function useConversationDirectory(): { userId: string; directory: DirectoryMap; systemRole: string | null } {
  const { user, profile } = useAuth();
  const { users } = usePeopleDirectory();
  const directory = useMemo(() => new Map(users.map((person) => [person.id, { id: person.id, fullName: person.fullName, avatarUrl: person.avatarUrl }])), [users]);
  return { userId: user?.id ?? profile?.id ?? '', directory, systemRole: profile?.role ?? null };
}

export function presentConversation(conversation: ChatConversation, userId: string, directory: DirectoryMap) {
  const peer = resolveDirectPeer(conversation, userId, directory);
  return { title: conversationDisplayName(conversation, peer), avatar: conversationAvatarIdentity(conversation, peer), peer };
}

export function useConversationPresentation(conversation: ChatConversation) {
  const { userId, directory } = useConversationDirectory();
  return useMemo(() => presentConversation(conversation, userId, directory), [conversation, userId, directory]);
}
