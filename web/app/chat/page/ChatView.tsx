// One conversation: header or search bar, pins, the message list, and the composer or the
// selection bar. Only the active view mounts the panels and the forward dialog.
import { useQueryClient } from '@tanstack/react-query';
import { useAtom, useAtomValue, useSetAtom } from 'jotai';
import { XIcon } from 'lucide-react';
import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState } from 'react';
import type { ChatConversation, ChatMessage } from '../../contracts/chat';
import { apiErrorMessage } from '../../api/api-errors';
import { Button } from '../../kit/button';
import { LoadFailed } from '../../kit/load-failed';
import { toast } from '../../kit/toast/toaster';
import { usePeopleDirectory } from '../../people/people-directory';
import {
  editingMessageAtom,
  forwardingMessageIdsAtom,
  infoPanelOpenAtom,
  messageSearchActiveIdAtom,
  pendingScrollMessageIdAtom,
  replyToMessageAtom,
  selectedMessageIdsAtom,
  typingUsersAtom,
} from '../atoms';
import { ConversationOriginProvider } from '../audio/origins';
import { patchConversation } from '../cache';
import { AttachmentPasteModal } from '../composer/AttachmentPasteModal';
import { acceptChatFiles } from '../composer/chat-limits';
import { ConversationInfoPanel } from '../info-panel/ConversationInfoPanel';
import { ChatDropOverlay } from '../composer/ChatDropOverlay';
import { MessageInput } from '../composer/MessageInput';
import { useAttachmentSeed } from '../composer/use-attachment-seed';
import { useSendAttachments } from '../composer/use-send-attachments';
import { canAdministerConversation, canSendMessages } from '../list/conversation-rules';
import { useConversationDirectory } from '../list/use-presentation';
import { withResolvedPeer } from '../message-rules';
import { chatListMessages as listText, chatPageMessages as text } from '../messages';
import { pageStartIds } from '../messages/grouping';
import { MessageList } from '../messages/MessageList';
import { useDeleteMessage, useEditMessage, useSaveMessages, useSendMessage, useSetReaction, useTogglePin } from '../mutations';
import { useConversations, useMembers, useMessages } from '../queries';
import { useChatContext } from './ChatProvider';
import { ConversationHeader, ConversationSearchBar } from './ConversationHeader';
import { ForwardDialog } from './ForwardDialog';
import { memberNameMap, readBySet, sameEntries } from './page-rules';
import { PinnedMessagesBar, PinnedMessagesPanel } from './PinnedMessages';
import { useJumpToLatest, useJumpToMessage, useMessageDeepLink } from './use-jump';
import { useMessageSearch } from './use-message-search';

function MessageSelectionBar({ count, onForward, onCancel }: { count: number; onForward(): void; onCancel(): void }) {
  return (
    <div data-slot="selection-bar" className="flex items-center gap-2 border-t px-3 py-2">
      <Button size="icon" variant="ghost" aria-label={text.cancelSelection} onClick={onCancel}>
        <XIcon />
      </Button>
      <span className="flex-1 text-sm">{text.selectedCount(String(count))}</span>
      <Button onClick={onForward}>{text.forward}</Button>
    </div>
  );
}

export function ChatView({ conversationId, active }: { conversationId: string; active: boolean }) {
  const list = useConversations();
  const conversation = list.conversations.find((candidate) => candidate.id === conversationId);
  if (!conversation && list.isError && list.data === undefined) {
    return <LoadFailed className="m-auto w-auto max-w-md" title={text.conversationFailed} detail={apiErrorMessage(list.error)} onRetry={() => void list.refetch()} />;
  }
  if (!conversation) return <p className="m-auto text-muted-foreground">{list.isLoading ? text.loadingConversation : text.conversationNotFound}</p>;
  return <ConversationOriginProvider conversation={conversation}><ConversationView conversation={conversation} active={active} /></ConversationOriginProvider>;
}

function ConversationView({ conversation, active }: { conversation: ChatConversation; active: boolean }) {
  const conversationId = conversation.id;
  const client = useQueryClient();
  const { sendTyping } = useChatContext();
  const { userId, systemRole, directory } = useConversationDirectory();
  const { users } = usePeopleDirectory();
  const messagesQuery = useMessages(conversationId);
  const { messages, pages } = messagesQuery;
  const { data: members } = useMembers(conversationId);
  const [replyTo, setReplyTo] = useAtom(replyToMessageAtom);
  const [editing, setEditing] = useAtom(editingMessageAtom);
  const [selectedIds, setSelectedIds] = useAtom(selectedMessageIdsAtom);
  const [forwardingIds, setForwardingIds] = useAtom(forwardingMessageIdsAtom);
  const [pendingScrollId, setPendingScrollId] = useAtom(pendingScrollMessageIdAtom);
  const setInfoOpen = useSetAtom(infoPanelOpenAtom);
  const typingByConversation = useAtomValue(typingUsersAtom);
  const searchMatchId = useAtomValue(messageSearchActiveIdAtom);
  const search = useMessageSearch(active ? conversationId : null);
  const jumpToMessage = useJumpToMessage();
  const jumpToLatest = useJumpToLatest();
  const [scrollToLatest, setScrollToLatest] = useState(0);
  const [dialogFiles, setDialogFiles] = useState<File[] | null>(null);
  const sendMessage = useSendMessage();
  const editMessage = useEditMessage();
  const deleteMessage = useDeleteMessage();
  const setReaction = useSetReaction();
  const togglePin = useTogglePin();
  const saveMessages = useSaveMessages();
  const sendAttachments = useSendAttachments();

  useEffect(() => {
    if (!active) return;
    setSelectedIds([]);
    setReplyTo(null);
    setEditing(null);
  }, [active, conversationId, setSelectedIds, setReplyTo, setEditing]);

  useEffect(() => {
    if (conversation.type !== 'direct' || conversation.peer || !members) return;
    patchConversation(client, conversationId, (current) => (current.peer ? current : withResolvedPeer({ ...current, members }, userId)));
  }, [client, conversation.type, conversation.peer, conversationId, members, userId]);

  const namesRef = useRef<Map<string, string>>(new Map());
  const names = useMemo(() => {
    const next = memberNameMap(users, members, messages);
    if (!sameEntries(namesRef.current, next)) namesRef.current = next;
    return namesRef.current;
  }, [users, members, messages]);
  const readBy = useMemo(() => readBySet(messages, members, userId), [messages, members, userId]);
  const starts = useMemo(() => pageStartIds(pages), [pages]);
  const typing = useMemo(
    () => (typingByConversation[conversationId] ?? []).filter((id) => id !== userId).map((id) => directory.get(id)?.fullName?.trim() || names.get(id) || listText.someone),
    [typingByConversation, conversationId, userId, directory, names],
  );
  const canPin = canAdministerConversation(conversation, systemRole);

  useMessageDeepLink(active ? conversationId : null, active && !messagesQuery.isLoading);

  const onJump = useCallback((messageId: string) => void jumpToMessage(conversationId, messageId), [jumpToMessage, conversationId]);
  const { mutate: react } = setReaction;
  const { mutate: remove } = deleteMessage;
  const { mutate: pin } = togglePin;
  const { mutate: save } = saveMessages;
  const actions = useMemo(
    () => ({
      react: (messageId: string, emoji: string) => react({ conversationId, messageId, emoji, userId }),
      reply: (message: ChatMessage) => setReplyTo({ ...message }),
      edit: (message: ChatMessage) => setEditing(message),
      remove: (message: ChatMessage) => remove({ conversationId, messageId: message.id }),
      ...(canPin ? { pin: (messageId: string, isPinned: boolean) => pin({ conversationId, messageId, isPinned }) } : {}),
      save: (messageId: string) =>
        save([messageId], { onSuccess: () => toast.success(text.saved), onError: () => toast.error(text.saveFailed) }),
      forward: (messageId: string) => setForwardingIds([messageId]),
      toggleSelect: (messageId: string) =>
        setSelectedIds((current) => (current.includes(messageId) ? current.filter((id) => id !== messageId) : [...current, messageId])),
    }),
    [react, remove, pin, save, canPin, conversationId, userId, setReplyTo, setEditing, setForwardingIds, setSelectedIds],
  );

  const attachmentSeed = useAttachmentSeed();
  // Only the shown view takes a hand-off; kept views stay mounted behind it.
  const seed = active ? attachmentSeed.seed : null;
  const consumeSeed = useRef(attachmentSeed.consumed);
  consumeSeed.current = attachmentSeed.consumed;
  const onSeedConsumed = useCallback(() => consumeSeed.current(), []);
  // A page of messages arriving draws the list again, not everything around it: the parts below
  // are kept while what they show is unchanged.
  const shownSearch = active && search.open ? search : null;
  const { openSearch } = search;
  const top = useMemo(
    () => (
      <>
        {shownSearch ? (
          <ConversationSearchBar search={shownSearch} />
        ) : (
          <ConversationHeader conversation={conversation} typing={typing} onOpenInfo={() => setInfoOpen(true)} onOpenSearch={openSearch} />
        )}
        <PinnedMessagesBar conversationId={conversationId} onJump={onJump} />
      </>
    ),
    [shownSearch, conversation, typing, setInfoOpen, openSearch, conversationId, onJump],
  );

  const sendMessageNow = sendMessage.mutateAsync;
  const editMessageNow = editMessage.mutate;
  // The editor is the dearest part of a first drawing: it comes in a second pass, so that the
  // messages are asked for without waiting for it.
  const composerReady = useDeferredValue(true, false);
  const canSend = canSendMessages(conversation) && composerReady;
  const selecting = active && selectedIds.length > 0;
  const bottom = useMemo(() => {
    const offerFiles = (files: File[]) => {
      const accepted = acceptChatFiles(files, (error) => toast.error(error.message, { description: error.fileName }));
      if (accepted.length) setDialogFiles(accepted);
    };
    if (selecting) return <MessageSelectionBar count={selectedIds.length} onForward={() => setForwardingIds([...selectedIds])} onCancel={() => setSelectedIds([])} />;
    if (!canSend) return null;
    return (
      <>
        <MessageInput
          conversationId={conversationId}
          userId={userId}
          replyTo={replyTo?.conversationId === conversationId ? replyTo : null}
          editing={editing?.conversationId === conversationId ? editing : null}
          memberNames={names}
          conversationType={conversation.type}
          mentionMembers={members ?? null}
          onCancelReply={() => setReplyTo(null)}
          onCancelEdit={() => setEditing(null)}
          onTyping={sendTyping}
          onSend={(content, attachmentIds, attachments) => {
            const stored = sendMessageNow({
              conversationId,
              senderId: userId,
              content,
              replyTo: replyTo?.conversationId === conversationId ? replyTo : null,
              ...(attachmentIds ? { attachmentIds } : {}),
              ...(attachments ? { attachments } : {}),
            });
            // The message shows once it is stored.
            void stored.then(() => setScrollToLatest((count) => count + 1), () => undefined);
            return stored;
          }}
          onEdit={(messageId, content) => editMessageNow({ conversationId, messageId, content })}
          onAttachFiles={offerFiles}
          attachmentSeed={seed}
          onAttachmentSeedConsumed={onSeedConsumed}
        />
        {active && <ChatDropOverlay onDrop={offerFiles} />}
        <AttachmentPasteModal
          open={dialogFiles !== null}
          files={dialogFiles ?? []}
          onClose={() => setDialogFiles(null)}
          onConfirm={(items, caption) => {
            setDialogFiles(null);
            sendAttachments({ conversationId, senderId: userId, caption, replyTo: replyTo?.conversationId === conversationId ? replyTo : null, items });
            setScrollToLatest((count) => count + 1);
          }}
        />
      </>
    );
  }, [
    selecting, selectedIds, setForwardingIds, setSelectedIds, canSend, conversationId, userId, replyTo, editing, names, conversation.type, members, setReplyTo, setEditing,
    sendTyping, sendMessageNow, editMessageNow, seed, onSeedConsumed, active, dialogFiles, sendAttachments,
  ]);

  const panels = useMemo(
    () =>
      active && (
        <>
          <PinnedMessagesPanel conversation={conversation} userId={userId} names={names} canAdminister={canPin} onJump={onJump} />
          <ConversationInfoPanel conversation={conversation} />
          <ForwardDialog
            messageIds={forwardingIds}
            userId={userId}
            onClose={() => {
              setForwardingIds(null);
              setSelectedIds([]);
            }}
          />
        </>
      ),
    [active, conversation, userId, names, canPin, onJump, forwardingIds, setForwardingIds, setSelectedIds],
  );

  return (
    <div className="flex min-h-0 flex-1 flex-col bg-[#faf7f0] dark:bg-[#0f1a2e]" data-slot="conversation-view" data-conversation-id={conversationId}>
      {top}
      {messagesQuery.isError && messagesQuery.data === undefined ? (
        <LoadFailed
          className="m-auto w-auto max-w-md"
          title={text.messagesFailed}
          detail={apiErrorMessage(messagesQuery.error)}
          onRetry={() => void messagesQuery.refetch()}
        />
      ) : (
        <MessageList
          active={active}
          messages={messages}
          pageStartIds={starts}
          loading={messagesQuery.isLoading}
          loadingOlder={messagesQuery.isFetchingNextPage}
          hasOlder={messagesQuery.hasNextPage}
          loadingNewer={messagesQuery.isFetchingPreviousPage}
          hasNewer={messagesQuery.hasPreviousPage}
          userId={userId}
          names={names}
          readBy={readBy}
          pendingScrollId={active ? pendingScrollId : null}
          searchMatchId={search.open ? searchMatchId : null}
          searchText={search.open ? search.query : null}
          scrollToLatest={scrollToLatest}
          selectedIds={active ? selectedIds : []}
          hideAvatars={conversation.type === 'direct'}
          onLoadOlder={() => void messagesQuery.fetchNextPage()}
          onLoadNewer={() => void messagesQuery.fetchPreviousPage()}
          onJumpToLatest={() => jumpToLatest(conversationId)}
          onJumpToMessage={onJump}
          onPendingScrollHandled={() => setPendingScrollId(null)}
          actions={actions}
        />
      )}
      {bottom}
      {panels}
    </div>
  );
}
