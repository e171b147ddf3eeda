// The information panel of the open conversation: who or what it is, its members or what the two
// people shared, the member's own settings, and deleting it.
import { useAtom } from 'jotai';
import { HashIcon, MegaphoneIcon, PencilIcon, Trash2Icon } from 'lucide-react';
import { useState } from 'react';
import type { ChatConversation } from '../../contracts/chat';
import { Button } from '../../kit/button';
import { Sheet, SheetContent, SheetDescription, SheetHeader, SheetTitle } from '../../kit/sheet';
import { infoPanelOpenAtom } from '../atoms';
import { ConversationAvatar } from '../list/ConversationAvatar';
import { DeleteConversationDialog } from '../list/ConversationDialogs';
import {
  canAdministerConversation,
  canDeleteConversation,
  canManageConversationMembers,
  conversationExitAction,
  conversationTypeLabel,
  conversationTypeNoun,
} from '../list/conversation-rules';
import { presentConversation, useConversationDirectory } from '../list/use-presentation';
import { useConversations } from '../queries';
import { ConversationMembers } from './ConversationMembers';
import { ConversationSettings } from './ConversationSettings';
import { ConversationSharedContent } from './ConversationSharedContent';
import { EditConversationDialog } from './EditConversationDialog';
import { infoPanelMessages as text } from './messages';

export function ConversationInfoPanel({ conversation }: { conversation: ChatConversation | null | undefined }) {
  const [open, setOpen] = useAtom(infoPanelOpenAtom);
  if (!conversation) return null;
  return (
    <Sheet open={open} onOpenChange={setOpen}>
      <SheetContent side="left" className="flex w-full flex-col gap-0 overflow-y-auto p-0 sm:w-[350px] sm:max-w-[350px]" data-slot="info-panel">
        {open && <PanelBody conversation={conversation} />}
      </SheetContent>
    </Sheet>
  );
}

function PanelBody({ conversation }: { conversation: ChatConversation }) {
  const { userId, systemRole, directory } = useConversationDirectory();
  const { conversations } = useConversations();
  const [editing, setEditing] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const { title, avatar, peer } = presentConversation(conversation, userId, directory);
  const isGroupLike = conversation.type === 'group' || conversation.type === 'channel';
  const canEdit = isGroupLike && canAdministerConversation(conversation, systemRole);
  const canDelete = canDeleteConversation(conversation, systemRole);
  const noun = conversationTypeNoun(conversation.type);

  return (
    <>
      <SheetHeader className="relative items-center gap-2 overflow-hidden px-4 pt-8 pb-4 text-center">
        <div className="pointer-events-none absolute inset-x-0 top-0 h-28 bg-gradient-to-b from-primary/20 to-transparent blur-2xl" aria-hidden />
        <ConversationAvatar conversation={conversation} identity={avatar} className="size-20" />
        <SheetTitle className="flex items-center gap-1">
          {title}
          {canEdit && (
            <Button size="icon" variant="ghost" aria-label={text.editInfo} onClick={() => setEditing(true)}>
              <PencilIcon aria-hidden />
            </Button>
          )}
        </SheetTitle>
        {isGroupLike && (
          <span className="flex items-center gap-1 rounded-full bg-muted px-2 py-0.5 text-xs text-muted-foreground">
            {conversation.type === 'channel' ? <MegaphoneIcon className="size-3" aria-hidden /> : <HashIcon className="size-3" aria-hidden />}
            {conversationTypeLabel(conversation.type)}
          </span>
        )}
        <SheetDescription className={conversation.description ? 'whitespace-pre-line' : 'sr-only'}>{conversation.description || text.panelTitle}</SheetDescription>
      </SheetHeader>
      <div className="flex flex-1 flex-col gap-6 pb-4">
        {conversation.type === 'direct' && peer && <ConversationSharedContent conversation={conversation} conversations={conversations} peerId={peer.id} />}
        {isGroupLike && <ConversationMembers conversation={conversation} userId={userId} canManage={canManageConversationMembers(conversation, systemRole)} />}
        <ConversationSettings conversation={conversation} title={title} exit={conversationExitAction(conversation, systemRole)} />
      </div>
      {canDelete && (
        <footer className="flex flex-col gap-1 border-t p-4">
          <Button variant="destructive" onClick={() => setDeleting(true)}>
            <Trash2Icon aria-hidden />
            {text.removeNamed(noun)}
          </Button>
          <p className="text-center text-xs text-muted-foreground">{text.deleteHint}</p>
        </footer>
      )}
      {canEdit && <EditConversationDialog open={editing} onOpenChange={setEditing} conversation={conversation} />}
      {canDelete && <DeleteConversationDialog conversation={conversation} title={title} open={deleting} onOpenChange={setDeleting} />}
    </>
  );
}
