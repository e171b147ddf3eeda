// The right-click menu of one tile or row: none while uploading, the message's own menu for
// this attachment in the bubble-less layout, else saving to the drive alone.
import type { CSSProperties, MouseEvent, ReactNode } from 'react';
import type { ChatAttachment } from '../../contracts/chat';
import { SaveToMySpaceMenuItem } from '../../drive/transfers/save-to-my-space-action';
import { ContextMenu, ContextMenuContent, ContextMenuTrigger } from '../../kit/context-menu';
import { isUploading, saveableFileOf } from './attachment-rules';

export type OpenAttachmentMenu = (attachment: ChatAttachment, x: number, y: number) => void;

const quiet = (event: MouseEvent) => {
  event.preventDefault();
  event.stopPropagation();
};

export function AttachmentActions({ attachment, openMenu, children, className, style }: { attachment: ChatAttachment; openMenu?: OpenAttachmentMenu; children: ReactNode; className?: string; style?: CSSProperties }) {
  const file = saveableFileOf(attachment);
  if (isUploading(attachment) || (!openMenu && !file)) {
    return (
      <div className={className} style={style} onContextMenu={quiet}>
        {children}
      </div>
    );
  }
  if (openMenu || !file) {
    return (
      <div
        className={className}
        style={style}
        onContextMenu={(event) => {
          quiet(event);
          openMenu?.(attachment, event.clientX, event.clientY);
        }}
      >
        {children}
      </div>
    );
  }
  return (
    <ContextMenu>
      <ContextMenuTrigger asChild onContextMenu={(event) => event.stopPropagation()}>
        <div className={className} style={style}>{children}</div>
      </ContextMenuTrigger>
      <ContextMenuContent data-slot="attachment-context-menu">
        <SaveToMySpaceMenuItem menu="context" files={[file]} />
      </ContextMenuContent>
    </ContextMenu>
  );
}
