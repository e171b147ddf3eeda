// The signed-in member's own settings of a conversation: notifications, the archive and leaving.
import { ArchiveIcon, ArchiveRestoreIcon, BellIcon, BellOffIcon, LogOutIcon } from 'lucide-react';
import { useState } from 'react';
import type { ChatConversation } from '../../contracts/chat';
import { Button } from '../../kit/button';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../../kit/dropdown-menu';
import { LeaveConversationDialog } from '../list/ConversationDialogs';
import { conversationTypeNoun, type ExitAction } from '../list/conversation-rules';
import { MUTE_CHOICES, useConversationSettingsActions, useMuted } from '../list/use-conversation-actions';
import { chatListMessages as listText } from '../messages';
import { infoPanelMessages as text } from './messages';

export function ConversationSettings({ conversation, title, exit }: { conversation: ChatConversation; title: string; exit: ExitAction }) {
  const muted = useMuted(conversation);
  const { chooseMute, unmute, toggleArchive, pending } = useConversationSettingsActions(conversation);
  const [leaving, setLeaving] = useState(false);
  const membership = conversation.membership;
  if (!membership) return null;
  const noun = conversationTypeNoun(conversation.type);
  return (
    <section data-slot="conversation-settings" className="flex flex-col gap-1 px-4">
      <h3 className="font-medium">{text.settings}</h3>
      {muted ? (
        <Button variant="ghost" className="justify-start" disabled={pending} onClick={unmute}>
          <BellIcon aria-hidden />
          {listText.unmute}
        </Button>
      ) : (
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button variant="ghost" className="justify-start" disabled={pending}>
              <BellOffIcon aria-hidden />
              {listText.mute}
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="start">
            {MUTE_CHOICES.map((choice) => (
              <DropdownMenuItem key={choice} onSelect={() => chooseMute(choice)}>
                {listText.muteChoices[choice]}
              </DropdownMenuItem>
            ))}
          </DropdownMenuContent>
        </DropdownMenu>
      )}
      <Button variant="ghost" className="justify-start" disabled={pending} onClick={toggleArchive}>
        {membership.isArchived ? <ArchiveRestoreIcon aria-hidden /> : <ArchiveIcon aria-hidden />}
        {membership.isArchived ? listText.unarchive : listText.archive}
      </Button>
      {exit === 'leave' && (
        <>
          <Button variant="ghost" className="justify-start text-destructive" onClick={() => setLeaving(true)}>
            <LogOutIcon aria-hidden />
            {listText.leaveOf(noun)}
          </Button>
          <LeaveConversationDialog conversation={conversation} title={title} open={leaving} onOpenChange={setLeaving} />
        </>
      )}
    </section>
  );
}
