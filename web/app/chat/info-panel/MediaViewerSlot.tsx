// Stands where the chat's media viewer opens over a section's pictures and videos.
import type { ChatAttachment } from '../../contracts/chat';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '../../kit/dialog';
import { AttachmentTile } from '../messages/MessageParts';

export function MediaViewerSlot({ attachments, index, onClose }: { attachments: ChatAttachment[]; index: number | null; onClose(): void }) {
  const shown = index === null ? undefined : attachments[index];
  return (
    <Dialog open={shown !== undefined} onOpenChange={(open) => !open && onClose()}>
      <DialogContent dir="rtl">
        <DialogHeader>
          <DialogTitle>{shown?.fileName}</DialogTitle>
          <DialogDescription className="sr-only">{shown?.fileName}</DialogDescription>
        </DialogHeader>
        <ul>{shown && <AttachmentTile attachment={shown} />}</ul>
      </DialogContent>
    </Dialog>
  );
}
