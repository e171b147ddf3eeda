// The chat route: on small screens without a conversation, the conversation list; on larger ones
// an empty state; with a conversation, the kept conversation views.
import { MessagesSquareIcon } from 'lucide-react';
import { lazy, Suspense, useEffect } from 'react';
import { useParams } from 'react-router';
import { useEmojiConfig } from '../../emoji/config';
import { PageLoader } from '../../kit/page-loader';
import { useIsMobile } from '../../kit/use-is-mobile';
import { SmallScreenConversationList } from '../list/ChatSidebar';
import { chatListMessages as text, chatPageMessages as pageText } from '../messages';
import { ChatProvider } from './ChatProvider';
import { ConversationKeepAlive } from './ConversationKeepAlive';
import { routeConversationId } from './page-rules';

// The editor and its uploads load after the list, not with it: once the list is drawn and the
// page is idle, or with the first open conversation if that comes first.
const loadChatView = () => import('./ChatView');
const ChatView = lazy(() => loadChatView().then((module) => ({ default: module.ChatView })));

function usePreloadedChatView(wanted: boolean) {
  const emoji = useEmojiConfig();
  useEffect(() => {
    if (!wanted) return;
    const preload = () =>
      void Promise.all([loadChatView(), import('../messages/message-html')])
        .then(([, html]) => html.warmMessageHtml(emoji))
        .catch(() => {});
    if (typeof window.requestIdleCallback === 'function') {
      const handle = window.requestIdleCallback(preload, { timeout: 2_000 });
      return () => window.cancelIdleCallback(handle);
    }
    const handle = window.setTimeout(preload, 500);
    return () => window.clearTimeout(handle);
  }, [wanted, emoji]);
}

function EmptyChat() {
  const isMobile = useIsMobile();
  if (isMobile) return <SmallScreenConversationList />;
  return (
    <div className="flex flex-1 flex-col items-center justify-center gap-2 p-6 text-center text-muted-foreground">
      <MessagesSquareIcon className="size-10" aria-hidden />
      <p className="font-medium text-foreground">{text.pickConversation}</p>
      <p className="text-sm">{text.pickConversationHint}</p>
    </div>
  );
}

export default function ChatPage() {
  const { conversationId: routeId } = useParams();
  const conversationId = routeConversationId(routeId);
  usePreloadedChatView(!conversationId);
  return (
    <ChatProvider conversationId={conversationId}>
      {conversationId ? (
        <Suspense fallback={<PageLoader />}>
          <ConversationKeepAlive activeId={conversationId} render={(id, active) => <ChatView conversationId={id} active={active} />} />
        </Suspense>
      ) : routeId ? (
        <p className="m-auto text-muted-foreground">{pageText.conversationNotFound}</p>
      ) : (
        <EmptyChat />
      )}
    </ChatProvider>
  );
}
