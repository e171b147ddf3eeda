// Where a player's track comes from: the conversation and the message around it.
import { createContext, useContext, useMemo, type ReactNode } from 'react';
import type { ChatConversation } from '../../contracts/chat';
import { useConversationPresentation } from '../list/use-presentation';

export interface ConversationOrigin {
  conversationId: string;
  name: string;
}

export interface MessageOrigin {
  messageId: string;
  senderName: string;
}

const ConversationOriginContext = createContext<ConversationOrigin | null>(null);
const MessageOriginContext = createContext<MessageOrigin | null>(null);

export function ConversationOriginProvider({ conversation, children }: { conversation: ChatConversation; children: ReactNode }) {
  const { title } = useConversationPresentation(conversation);
  const value = useMemo(() => ({ conversationId: conversation.id, name: title }), [conversation.id, title]);
  return <ConversationOriginContext.Provider value={value}>{children}</ConversationOriginContext.Provider>;
}

export function MessageOriginProvider({ messageId, senderName, children }: MessageOrigin & { children: ReactNode }) {
  const value = useMemo(() => ({ messageId, senderName }), [messageId, senderName]);
  return <MessageOriginContext.Provider value={value}>{children}</MessageOriginContext.Provider>;
}

export const useConversationOrigin = () => useContext(ConversationOriginContext);
export const useMessageOrigin = () => useContext(MessageOriginContext);
