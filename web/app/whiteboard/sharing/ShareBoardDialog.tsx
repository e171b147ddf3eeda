// The share dialog: the conversation for a waiting picture, or the running step with its progress.
import { useState } from 'react';
import { ConversationTargetPicker } from '../../chat/list/ConversationTargetPicker';
import { Button } from '../../kit/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../../kit/dialog';
import { Progress } from '../../kit/progress';
import { whiteboardMessages as text } from '../messages';
import type { BoardSharing } from './use-whiteboard-sharing';

export function ShareBoardDialog({ sharing }: { sharing: BoardSharing }) {
  const { state } = sharing;
  const [conversationId, setConversationId] = useState<string | null>(null);
  const open = state.waiting !== null || state.activity !== null;
  const activity = state.activity;
  return (
    <Dialog open={open} onOpenChange={(next) => !next && sharing.dismiss()}>
      <DialogContent dir="rtl" showCloseButton={activity === null}>
        {activity ? (
          <>
            <DialogHeader>
              <DialogTitle>{text.sharePreparing}</DialogTitle>
              <DialogDescription>{text.sharePhase[activity.phase]}</DialogDescription>
            </DialogHeader>
            <Progress value={activity.progress} aria-label={text.sharePhase[activity.phase]} />
          </>
        ) : (
          <>
            <DialogHeader>
              <DialogTitle>{text.shareToChatTitle}</DialogTitle>
              <DialogDescription>{text.shareToChatText}</DialogDescription>
            </DialogHeader>
            {/* One conversation: the last one picked. */}
            <ConversationTargetPicker selectedIds={conversationId ? [conversationId] : []} onChange={(ids) => setConversationId(ids.at(-1) ?? null)} />
            <DialogFooter>
              <Button variant="outline" onClick={() => sharing.dismiss()}>
                {text.cancel}
              </Button>
              <Button disabled={conversationId === null} onClick={() => conversationId && sharing.sendToChat(conversationId)}>
                {text.addToMessage}
              </Button>
            </DialogFooter>
          </>
        )}
      </DialogContent>
    </Dialog>
  );
}
