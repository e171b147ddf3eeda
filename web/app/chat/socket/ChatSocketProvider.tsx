// Keeps the signed-in person's chat socket open and applies every frame from it.
import { useQueryClient } from '@tanstack/react-query';
import { useStore } from 'jotai';
import { createContext, useContext, useEffect, useMemo, useRef, type ReactNode } from 'react';
import { UnreadBadge } from '../../../desktop/UnreadBadge';
import { getAccessToken } from '../../api/refresh';
import type { ChatClientFrame, ChatServerFrame } from '../../contracts/chat-socket';
import { toast } from '../../kit/toast/toaster';
import { currentRuntimeConfig } from '../../runtime/runtime-config';
import { useAuth } from '../../session/auth-context';
import { socketStatusAtom } from './connection-state';
import { createChatFrameHandler, LiveTimers, type CallFrame, type ChatFrameHandler } from './frame-effects';
import { chatSocketAddress } from './socket-address';
import { ChatSocketConnection, type SocketLike } from './socket-connection';

export const USE_CHAT_SOCKET_OUTSIDE_PROVIDER = 'useChatSocket must be used inside ChatSocketProvider';

// The live-room entries of the calls; refreshed after every reconnect.
export const LIVE_ROOM_KEY_PREFIX = '/v1/chat/live-rooms';

export interface ChatSocketValue {
  sendWs(frame: ChatClientFrame): void;
  joinRoom(conversationId: string): void;
  userId: string;
}

const ChatSocketContext = createContext<ChatSocketValue | null>(null);

export function useChatSocket(): ChatSocketValue {
  const value = useContext(ChatSocketContext);
  if (!value) throw new Error(USE_CHAT_SOCKET_OUTSIDE_PROVIDER);
  return value;
}

interface ChatSocketProviderProps {
  children: ReactNode;
  // The call host takes the frames of calls and rings.
  onCallFrame?: (frame: CallFrame) => void;
  createSocket?: (address: string, protocols: string[]) => SocketLike;
}

const browserSocket = (address: string, protocols: string[]): SocketLike => new WebSocket(address, protocols) as unknown as SocketLike;

export function ChatSocketProvider({ children, onCallFrame, createSocket = browserSocket }: ChatSocketProviderProps) {
  const client = useQueryClient();
  const store = useStore();
  const userId = useAuth().user?.id ?? '';
  const timers = useMemo(() => new LiveTimers(), []);
  const handler = useRef<ChatFrameHandler>(() => undefined);
  const connection = useRef<ChatSocketConnection | null>(null);

  // The socket always calls the newest handler.
  handler.current = useMemo(
    () =>
      createChatFrameHandler({
        client,
        store,
        userId,
        timers,
        notices: { info: (text) => toast.info(text) },
        onCallFrame,
        onMessageDeleted: (messageId) => void import('../../sticky-notes/notes-store').then((notes) => notes.clearStickyNoteChatLinks(client, messageId)),
      }),
    [client, store, userId, timers, onCallFrame],
  );

  useEffect(() => {
    if (!userId) return;
    const socket = new ChatSocketConnection({
      address: () => chatSocketAddress(currentRuntimeConfig().chatWsUrl),
      accessToken: async () => getAccessToken(),
      createSocket,
      onStatus: (status) => store.set(socketStatusAtom, status),
      onFrame: (frame: ChatServerFrame) => handler.current(frame),
      onOpen: () => void client.invalidateQueries({ predicate: (query) => String(query.queryKey[0]).startsWith(LIVE_ROOM_KEY_PREFIX) }),
    });
    connection.current = socket;
    void socket.connect();
    const networkBack = () => socket.retryNow();
    window.addEventListener('online', networkBack);
    return () => {
      window.removeEventListener('online', networkBack);
      socket.end();
      connection.current = null;
      timers.stopAll();
    };
  }, [userId, client, store, timers, createSocket]);

  const value = useMemo<ChatSocketValue>(
    () => ({
      sendWs: (frame) => connection.current?.send(frame),
      joinRoom: (conversationId) => connection.current?.join(conversationId),
      userId,
    }),
    [userId],
  );

  return (
    <ChatSocketContext.Provider value={value}>
      <UnreadBadge />
      {children}
    </ChatSocketContext.Provider>
  );
}
