// A plain conversation pane: the conversation's name, its messages as text and attachment names,
// and the composer. The full conversation view replaces it.
import { useAtom, useSetAtom } from 'jotai';
import { useEffect, useMemo, useState } from 'react';
import type { ChatConversation, ChatMessage } from '../../contracts/chat';
import { Button } from '../../kit/button';
import { useAuth } from '../../session/auth-context';
import { editingMessageAtom, replyToMessageAtom, selectedConversationIdAtom } from '../atoms';
import { AttachmentPasteModal } from '../composer/AttachmentPasteModal';
import { acceptChatFiles } from '../composer/chat-limits';
import { ChatDropOverlay } from '../composer/ChatDropOverlay';
import { MessageInput } from '../composer/MessageInput';
import { getUploadControl } from '../composer/upload-controls';
import { useAttachmentSeed } from '../composer/use-attachment-seed';
import { phaseLabel, type UploadStatus } from '../composer/upload-phase';
import { useSendAttachments } from '../composer/use-send-attachments';
import { displayName, canSendMessages } from '../list/conversation-rules';
import { messageText } from '../list/message-preview';
import { useConversationPresentation } from '../list/use-presentation';
import { chatPaneMessages as text } from '../messages';
import { useEditMessage, useSendMessage } from '../mutations';
import { useMembers, useMessages } from '../queries';
import { toast } from '../../kit/toast/toaster';

function PendingAttachment({ attachment }: { attachment: ChatMessage['attachments'][number] }) {
  const localId = typeof attachment._localId === 'string' ? attachment._localId : null;
  const status = attachment._uploadStatus as UploadStatus | undefined;
  const control = localId ? getUploadControl(localId) : undefined;
  return (
    <li data-slot="pane-attachment" data-status={status ?? 'sent'} className="flex items-center gap-2 text-xs">
      <span className="truncate">{attachment.fileName}</span>
      {status && <span className="text-muted-foreground">{phaseLabel(status, Number(attachment._uploadProgress ?? 0))}</span>}
      {control && status === 'error' && (
        <Button size="sm" variant="outline" onClick={control.retry}>
          {text.retry}
        </Button>
      )}
      {control && (
        <Button size="sm" variant="ghost" onClick={control.cancel}>
          {text.cancelUpload}
        </Button>
      )}
    </li>
  );
}

function PlainMessage({ message, names }: { message: ChatMessage; names: ReadonlyMap<string, string> }) {
  return (
    <li data-slot="pane-message" data-message-id={message.id} data-status={message._status ?? 'sent'} className="rounded-md bg-muted/40 px-3 py-2">
      <div className="text-xs text-muted-foreground">{names.get(message.senderId) ?? displayName(message.sender)}</div>
      {messageText(message.content) && <div className="whitespace-pre-wrap">{messageText(message.content)}</div>}
      {message.attachments.length > 0 && (
        <ul className="mt-1 flex flex-col gap-1">
          {message.attachments.map((attachment) => (
            <PendingAttachment key={attachment.id} attachment={attachment} />
          ))}
        </ul>
      )}
    </li>
  );
}

export function ConversationPane({ conversation }: { conversation: ChatConversation }) {
  const { user } = useAuth();
  const userId = user?.id ?? '';
  const { title } = useConversationPresentation(conversation);
  const { messages } = useMessages(conversation.id);
  const { data: members } = useMembers(conversation.id);
  const [replyTo, setReplyTo] = useAtom(replyToMessageAtom);
  const [editing, setEditing] = useAtom(editingMessageAtom);
  const setSelected = useSetAtom(selectedConversationIdAtom);
  const sendMessage = useSendMessage();
  const editMessage = useEditMessage();
  const sendAttachments = useSendAttachments();
  const [dialogFiles, setDialogFiles] = useState<File[] | null>(null);
  const attachmentSeed = useAttachmentSeed();

  useEffect(() => setSelected(conversation.id), [conversation.id, setSelected]);

  const names = useMemo(() => new Map((members ?? []).map((member) => [member.userId, displayName(member.user)])), [members]);
  const ordered = messages;
  const offerFiles = (files: File[]) => {
    const accepted = acceptChatFiles(files, (error) => toast.error(error.message, { description: error.fileName }));
    if (accepted.length) setDialogFiles(accepted);
  };

  return (
    <div className="flex min-h-0 flex-1 flex-col" data-slot="conversation-pane">
      <header className="border-b px-4 py-3 font-medium">{title}</header>
      <ol className="flex min-h-0 flex-1 flex-col gap-2 overflow-y-auto p-4" data-slot="pane-messages">
        {ordered.map((message) => (
          <PlainMessage key={message.id} message={message} names={names} />
        ))}
      </ol>
      {canSendMessages(conversation) && (
        <>
          <MessageInput
            conversationId={conversation.id}
            userId={userId}
            replyTo={replyTo}
            editing={editing?.conversationId === conversation.id ? editing : null}
            memberNames={names}
            conversationType={conversation.type}
            mentionMembers={members ?? null}
            attachmentSeed={attachmentSeed.seed}
            onAttachmentSeedConsumed={attachmentSeed.consumed}
            onCancelReply={() => setReplyTo(null)}
            onCancelEdit={() => setEditing(null)}
            onSend={(content, attachmentIds, attachments) =>
              sendMessage.mutate({
                conversationId: conversation.id,
                senderId: userId,
                content,
                replyTo,
                ...(attachmentIds ? { attachmentIds } : {}),
                ...(attachments ? { attachments } : {}),
              })
            }
            onEdit={(messageId, content) => editMessage.mutate({ conversationId: conversation.id, messageId, content })}
            onAttachFiles={offerFiles}
          />
          <ChatDropOverlay onDrop={offerFiles} />
          <AttachmentPasteModal
            open={dialogFiles !== null}
            files={dialogFiles ?? []}
            onClose={() => setDialogFiles(null)}
            onConfirm={(items, caption) => {
              setDialogFiles(null);
              sendAttachments({ conversationId: conversation.id, senderId: userId, caption, replyTo, items });
            }}
          />
        </>
      )}
    </div>
  );
}
