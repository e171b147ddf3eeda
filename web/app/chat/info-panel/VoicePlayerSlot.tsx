// Stands where the chat's voice player draws one voice note.
import type { ReactNode } from 'react';
import type { ChatAttachment } from '../../contracts/chat';
import { AttachmentTile } from '../messages/MessageParts';

export function VoicePlayerSlot({ attachment, meta }: { attachment: ChatAttachment; meta?: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <ul>
        <AttachmentTile attachment={attachment} />
      </ul>
      {meta}
    </div>
  );
}
