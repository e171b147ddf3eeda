// Names and conversations as the call surfaces show them.
import { useMemo } from 'react';
import { useConversations } from '../../chat/queries';
import type { ChatConversation } from '../../contracts/chat';
import type { DirectoryUser } from '../../contracts/people';
import { usePeopleDirectory } from '../../people/people-directory';
import { callMessages } from '../messages';

export function personName(user: Pick<DirectoryUser, 'fullName'> | undefined): string {
  return user?.fullName?.trim() || callMessages.unknownUser;
}

export function usePeopleById(): ReadonlyMap<string, DirectoryUser> {
  const { users } = usePeopleDirectory();
  return useMemo(() => new Map(users.map((user) => [user.id, user])), [users]);
}

export function useConversationById(conversationId: string | null | undefined): ChatConversation | undefined {
  const { conversations } = useConversations();
  return useMemo(() => conversations.find((conversation) => conversation.id === conversationId), [conversations, conversationId]);
}
