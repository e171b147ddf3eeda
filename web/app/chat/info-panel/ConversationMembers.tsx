// The members of a group or channel, with adding and removing for those who manage them.
import { failedRead, ReadFailed } from '../../api/read-failed';
import { UserMinusIcon, UserPlusIcon } from 'lucide-react';
import { useState } from 'react';
import { apiErrorMessage } from '../../api/api-errors';
import { EntityAvatar } from '../../avatars/EntityAvatar';
import type { ChatConversation, ChatMember } from '../../contracts/chat';
import { toPersianDigits } from '../../format/digits';
import { Button } from '../../kit/button';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { Skeleton } from '../../kit/skeleton';
import { toast } from '../../kit/toast/toaster';
import { displayName } from '../list/conversation-rules';
import { useRemoveMember } from '../mutations';
import { useMembers } from '../queries';
import { AddMemberDialog } from './AddMemberDialog';
import { infoPanelMessages as text } from './messages';

export function ConversationMembers({ conversation, userId, canManage }: { conversation: ChatConversation; userId: string; canManage: boolean }) {
  const membersRead = useMembers(conversation.id);
  const { data: members, isLoading } = membersRead;
  const failed = failedRead(membersRead);
  const remove = useRemoveMember();
  const [adding, setAdding] = useState(false);
  const [removing, setRemoving] = useState<ChatMember | null>(null);

  const confirmRemove = () => {
    if (!removing) return;
    const name = displayName(removing.user);
    remove.mutate(
      { conversationId: conversation.id, userId: removing.userId },
      {
        onSuccess: () => {
          toast.success(text.memberRemoved(name));
          setRemoving(null);
        },
        onError: (error) => toast.error(apiErrorMessage(error)),
      },
    );
  };

  return (
    <section data-slot="conversation-members" className="flex flex-col gap-2 px-4">
      <div className="flex items-center gap-2">
        <h3 className="font-medium">{text.members}</h3>
        {members && <span className="text-sm text-muted-foreground">{toPersianDigits(members.length)}</span>}
        {canManage && (
          <Button size="sm" variant="outline" className="ms-auto" onClick={() => setAdding(true)}>
            <UserPlusIcon aria-hidden />
            {text.addMember}
          </Button>
        )}
      </div>
      {isLoading ? (
        <div className="flex flex-col gap-2" aria-hidden>
          {[0, 1, 2].map((row) => (
            <Skeleton key={row} className="h-10 w-full" />
          ))}
        </div>
      ) : failed ? (
        <ReadFailed read={failed} title={text.membersFailed} className="w-auto" />
      ) : (
        <ul className="flex flex-col">
          {(members ?? []).map((member) => {
            const name = displayName(member.user);
            return (
              <li key={member.userId} data-member-id={member.userId} className="group flex items-center gap-3 rounded-md px-2 py-1.5 hover:bg-accent">
                <EntityAvatar seed={member.userId} src={member.user.avatarUrl} alt={name} className="size-8" />
                <span className="min-w-0 flex-1 truncate text-sm">
                  {name}
                  {member.userId === userId && <span className="ms-1 text-muted-foreground">{text.you}</span>}
                </span>
                {member.role === 'admin' && <span className="rounded-full bg-primary/10 px-2 text-xs text-primary">{text.adminBadge}</span>}
                {canManage && member.userId !== userId && (
                  <Button
                    size="icon"
                    variant="ghost"
                    aria-label={text.removeNamed(name)}
                    disabled={remove.isPending}
                    className="opacity-0 group-hover:opacity-100 focus-visible:opacity-100"
                    onClick={() => setRemoving(member)}
                  >
                    <UserMinusIcon aria-hidden />
                  </Button>
                )}
              </li>
            );
          })}
        </ul>
      )}
      {canManage && (
        <AddMemberDialog conversationId={conversation.id} existingMemberIds={(members ?? []).map((member) => member.userId)} open={adding} onOpenChange={setAdding} />
      )}
      <ConfirmDialog
        open={removing !== null}
        title={text.removeMemberTitle}
        description={
          <>
            {text.removeMemberBefore}
            <strong>{removing ? displayName(removing.user) : ''}</strong>
            {text.removeMemberAfter}
          </>
        }
        confirmLabel={text.remove}
        cancelLabel={text.cancel}
        busy={remove.isPending}
        onConfirm={confirmRemove}
        onClose={() => !remove.isPending && setRemoving(null)}
      />
    </section>
  );
}
