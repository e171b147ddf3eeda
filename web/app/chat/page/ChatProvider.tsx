// The chat page's provider: the selected conversation, its socket room, its read position and
// the typing signal.
import { useSetAtom } from 'jotai';
import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useMemo, useRef, type ReactNode } from 'react';
import { selectedConversationIdAtom } from '../atoms';
import { useMarkRead } from '../mutations';
import { useMembers, useMessages } from '../queries';
import { useChatSocket } from '../socket/ChatSocketProvider';
import { useAuth } from '../../session/auth-context';
import { readPositionCandidate } from './page-rules';

export const TYPING_INTERVAL_MS = 3_000;

interface ChatContextValue {
  sendTyping(): void;
  userId: string;
}

const ChatContext = createContext<ChatContextValue | null>(null);

export function useChatContext(): ChatContextValue {
  const value = useContext(ChatContext);
  if (!value) throw new Error('useChatContext must be used inside ChatProvider');
  return value;
}

export function ChatProvider({ conversationId, children }: { conversationId: string | null; children: ReactNode }) {
  const setSelected = useSetAtom(selectedConversationIdAtom);
  const { sendWs, joinRoom, userId: socketUserId } = useChatSocket();
  const { user } = useAuth();
  const userId = socketUserId || user?.id || '';
  const { messages } = useMessages(conversationId);
  useMembers(conversationId);
  const markRead = useMarkRead();
  const marked = useRef<string | null>(null);
  const typingTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useLayoutEffect(() => setSelected(conversationId), [conversationId, setSelected]);
  useEffect(() => () => setSelected(null), [setSelected]);
  useEffect(() => {
    if (conversationId) joinRoom(conversationId);
  }, [conversationId, joinRoom]);

  const readPosition = readPositionCandidate(messages);
  const { mutate: mark } = markRead;
  useEffect(() => {
    if (!conversationId || !readPosition || marked.current === readPosition) return;
    marked.current = readPosition;
    mark({ conversationId, messageId: readPosition });
  }, [conversationId, readPosition, mark]);

  useEffect(() => () => {
    if (typingTimer.current) clearTimeout(typingTimer.current);
  }, []);

  const sendTyping = useCallback(() => {
    if (!conversationId || typingTimer.current) return;
    sendWs({ event: 'typing', data: { conversationId } });
    typingTimer.current = setTimeout(() => {
      typingTimer.current = null;
    }, TYPING_INTERVAL_MS);
  }, [conversationId, sendWs]);

  const value = useMemo(() => ({ sendTyping, userId }), [sendTyping, userId]);
  return <ChatContext value={value}>{children}</ChatContext>;
}
