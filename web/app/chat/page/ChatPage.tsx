// The chat route: on small screens without a conversation, the conversation list; on larger ones
// an empty state; with a conversation, its pane.
import { MessagesSquareIcon } from 'lucide-react';
import { lazy, Suspense } from 'react';
import { useParams } from 'react-router';
import { PageLoader } from '../../kit/page-loader';
import { useIsMobile } from '../../kit/use-is-mobile';
import { SmallScreenConversationList } from '../list/ChatSidebar';
import { chatListMessages as text } from '../messages';
import { useConversations } from '../queries';

// The editor and its uploads load with the first open conversation, not with the list.
const ConversationPane = lazy(() => import('./ConversationPane').then((module) => ({ default: module.ConversationPane })));

export default function ChatPage() {
  const { conversationId } = useParams();
  const isMobile = useIsMobile();
  const { conversations } = useConversations();
  const conversation = conversationId ? conversations.find((candidate) => candidate.id === conversationId) : undefined;
  if (conversation) {
    return (
      <Suspense fallback={<PageLoader />}>
        <ConversationPane key={conversation.id} conversation={conversation} />
      </Suspense>
    );
  }
  if (!conversationId && isMobile) return <SmallScreenConversationList />;
  return (
    <div className="flex flex-1 flex-col items-center justify-center gap-2 p-6 text-center text-muted-foreground">
      <MessagesSquareIcon className="size-10" aria-hidden />
      <p className="font-medium text-foreground">{text.pickConversation}</p>
      <p className="text-sm">{text.pickConversationHint}</p>
    </div>
  );
}
