// Adding one person from the directory to a group or channel.
import { useState } from 'react';
import { apiErrorCode, apiErrorMessage } from '../../api/api-errors';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '../../kit/dialog';
import { toast } from '../../kit/toast/toaster';
import { useMemberPickerUsers } from '../../people/people-directory';
import { MemberPicker } from '../list/MemberPicker';
import { useAddMember } from '../mutations';
import { infoPanelMessages as text } from './messages';

export interface AddMemberDialogProps {
  conversationId: string;
  existingMemberIds: readonly string[];
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

export function AddMemberDialog({ conversationId, existingMemberIds, open, onOpenChange }: AddMemberDialogProps) {
  const add = useAddMember();
  const { users } = useMemberPickerUsers(open);
  const [chosen, setChosen] = useState<string | null>(null);
  const choose = (userId: string | undefined) => {
    if (!userId || add.isPending) return;
    const name = users.find((user) => user.id === userId)?.name ?? userId;
    setChosen(userId);
    add.mutate(
      { conversationId, userId },
      {
        onSuccess: () => {
          toast.success(text.memberAdded(name));
          onOpenChange(false);
        },
        onError: (error) => toast.error(apiErrorCode(error) === 'CONFLICT' ? text.memberExists : apiErrorMessage(error)),
        onSettled: () => setChosen(null),
      },
    );
  };
  return (
    <Dialog open={open} onOpenChange={(next) => !add.isPending && onOpenChange(next)}>
      <DialogContent dir="rtl" data-slot="add-member-dialog">
        <DialogHeader>
          <DialogTitle>{text.addMember}</DialogTitle>
          <DialogDescription className="sr-only">{text.addMember}</DialogDescription>
        </DialogHeader>
        {open && (
          <fieldset disabled={add.isPending} aria-busy={add.isPending} className="min-w-0">
            <MemberPicker mode="single" selected={chosen ? [chosen] : []} excludeIds={existingMemberIds} onChange={([userId]) => choose(userId)} />
          </fieldset>
        )}
      </DialogContent>
    </Dialog>
  );
}
