// Leaving and deleting a conversation, each confirmed in its dialog.
import { useSetAtom } from 'jotai';
import { useState } from 'react';
import { useNavigate } from 'react-router';
import { useOpenConversationId } from './open-conversation';
import { apiErrorMessage } from '../../api/api-errors';
import type { ChatConversation } from '../../contracts/chat';
import { Button } from '../../kit/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../../kit/dialog';
import { Input } from '../../kit/input';
import { toast } from '../../kit/toast/toaster';
import { infoPanelOpenAtom, pinsPanelOpenAtom, selectedConversationIdAtom } from '../atoms';
import { chatListMessages as text } from '../messages';
import { useDeleteConversation, useLeaveConversation } from '../mutations';
import { conversationTypeNoun } from './conversation-rules';

interface DialogProps {
  conversation: ChatConversation;
  title: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

function useAfterExit(conversationId: string) {
  const openId = useOpenConversationId();
  const navigate = useNavigate();
  const setSelected = useSetAtom(selectedConversationIdAtom);
  const setInfo = useSetAtom(infoPanelOpenAtom);
  const setPins = useSetAtom(pinsPanelOpenAtom);
  return () => {
    setInfo(false);
    setPins(false);
    if (openId === conversationId) {
      setSelected(null);
      navigate('/panel/chat', { replace: true });
    }
  };
}

export function LeaveConversationDialog({ conversation, title, open, onOpenChange }: DialogProps) {
  const noun = conversationTypeNoun(conversation.type);
  const leave = useLeaveConversation();
  const after = useAfterExit(conversation.id);
  const confirm = () =>
    leave.mutate(conversation.id, {
      onSuccess: () => {
        toast.success(text.left);
        onOpenChange(false);
        after();
      },
      onError: (error) => toast.error(apiErrorMessage(error)),
    });
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent dir="rtl">
        <DialogHeader>
          <p className="text-sm text-muted-foreground">{text.leaveOf(noun)}</p>
          <DialogTitle>{text.leaveTitle(title)}</DialogTitle>
          <DialogDescription>{text.leaveText(noun)}</DialogDescription>
        </DialogHeader>
        <DialogFooter className="gap-2">
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            {text.cancel}
          </Button>
          <Button variant="destructive" disabled={leave.isPending} onClick={confirm}>
            {text.leaveOf(noun)}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

export function DeleteConversationDialog({ conversation, title, open, onOpenChange }: DialogProps) {
  const noun = conversationTypeNoun(conversation.type);
  const [typed, setTyped] = useState('');
  const remove = useDeleteConversation();
  const after = useAfterExit(conversation.id);
  const change = (next: boolean) => {
    if (!next) setTyped('');
    onOpenChange(next);
  };
  const matches = typed.trim() === title.trim();
  const confirm = () =>
    remove.mutate(conversation.id, {
      onSuccess: () => {
        toast.success(text.deleted);
        change(false);
        after();
      },
      onError: (error) => toast.error(apiErrorMessage(error)),
    });
  return (
    <Dialog open={open} onOpenChange={change}>
      <DialogContent dir="rtl">
        <DialogHeader>
          <p className="text-sm text-muted-foreground">{text.deleteOf(noun)}</p>
          <DialogTitle>{text.deleteTitle(title)}</DialogTitle>
          <DialogDescription>
            {text.deleteTextBefore(noun)}
            <strong>{text.deleteTextBold}</strong>
            {text.deleteTextAfter}
          </DialogDescription>
        </DialogHeader>
        <label className="flex flex-col gap-2 text-sm">
          {text.deleteConfirmLabel(noun)}
          <Input value={typed} placeholder={title} onChange={(event) => setTyped(event.target.value)} />
        </label>
        <DialogFooter className="gap-2">
          <Button variant="outline" onClick={() => change(false)}>
            {text.cancel}
          </Button>
          <Button variant="destructive" disabled={!matches || remove.isPending} onClick={confirm}>
            {text.deleteOf(noun)}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
