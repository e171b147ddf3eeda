// A page in place of the chat screens, on the service's origin: it boots as the main page does
// and mounts the application's providers (authentication, query cache, offline outbox, chat
// socket) with one open conversation, so a test can write, go offline and reconnect through the
// real modules. The test reads the page's cache and connection state through window.chatProbe.
import { QueryClientProvider } from '@tanstack/react-query';
import { getDefaultStore } from 'jotai';
import { createElement, useEffect, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import { bootMainWindow, prepareMainModule } from '../../../web/app/boot/boot.ts';
import { queryClient } from '../../../web/app/boot/query-client.ts';
import { selectedConversationIdAtom } from '../../../web/app/chat/atoms.ts';
import { flattenMessages, type MessagesEntry } from '../../../web/app/chat/cache.ts';
import { chatKeys } from '../../../web/app/chat/keys.ts';
import { editMessage, sendMessage, type ChatWriteContext } from '../../../web/app/chat/outbox-writes.ts';
import { useMessages } from '../../../web/app/chat/queries.ts';
import { ChatSocketProvider, useChatSocket } from '../../../web/app/chat/socket/ChatSocketProvider.tsx';
import { connStateAtom } from '../../../web/app/chat/socket/connection-state.ts';
import { OfflineProvider } from '../../../web/app/outbox/OfflineProvider.tsx';
import { outbox } from '../../../web/app/outbox/outbox.ts';
import { useAuth, type AuthContextValue } from '../../../web/app/session/auth-context.ts';
import { AuthProvider } from '../../../web/app/session/AuthProvider.tsx';

prepareMainModule();

const store = getDefaultStore();
let auth: AuthContextValue | null = null;

const writes: ChatWriteContext = { client: queryClient, store, outbox, isOnline: () => navigator.onLine };

function OpenConversation() {
  const conversationId = store.get(selectedConversationIdAtom);
  const { joinRoom } = useChatSocket();
  const { messages } = useMessages(conversationId);
  useEffect(() => {
    if (conversationId) joinRoom(conversationId);
  }, [conversationId, joinRoom]);
  return createElement('output', { id: 'messages' }, String(messages.length));
}

function Probe() {
  auth = useAuth();
  return createElement('dl', null, createElement('dd', { id: 'who' }, auth.loading ? 'loading' : (auth.user?.id ?? 'nobody')));
}

function Providers({ children }: { children: ReactNode }) {
  return createElement(
    AuthProvider,
    null,
    createElement(QueryClientProvider, { client: queryClient }, createElement(OfflineProvider, null, createElement(ChatSocketProvider, null, children))),
  );
}

let mountConversation: (() => void) | null = null;

const userId = () => auth?.user?.id ?? '';

const chatProbe = {
  login: (userName: string, password: string) => auth!.login(userName, password),
  open(conversationId: string) {
    store.set(selectedConversationIdAtom, conversationId);
    mountConversation?.();
  },
  send: async (conversationId: string, content: string) => (await sendMessage(writes, { conversationId, senderId: userId(), content })).id,
  edit: (conversationId: string, messageId: string, content: string) => editMessage(writes, userId(), { conversationId, messageId, content }),
  messages: (conversationId: string) =>
    flattenMessages(queryClient.getQueryData<MessagesEntry>(chatKeys.messages(conversationId))).map(({ id, content, _status }) => ({ id, content, status: _status ?? null })),
  connState: () => store.get(connStateAtom),
  queued: () => outbox.countUserOps(userId()),
};

declare global {
  interface Window {
    chatProbe?: typeof chatProbe;
  }
}
window.chatProbe = chatProbe;

void bootMainWindow(() => {
  const element = document.getElementById('root');
  if (!element) return;
  const root = createRoot(element);
  const draw = (withConversation: boolean) =>
    root.render(createElement(Providers, null, createElement(Probe), withConversation ? createElement(OpenConversation) : null));
  mountConversation = () => draw(true);
  draw(false);
});
