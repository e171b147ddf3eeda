// Which actions a message's menus offer, in the order they are listed.
import type { ChatAttachment, ChatMessage } from '../../contracts/chat';
import type { SaveableFile } from '../../drive/transfers/file-transfer-service';
import { isDownloadable, messageDownloads, saveableFileOf } from '../attachments/attachment-rules';
import { hasText } from './bubble-rules';

export type MenuAction = 'reply' | 'forward' | 'select' | 'copy' | 'download' | 'saveToMySpace' | 'pin' | 'unpin' | 'save' | 'edit' | 'delete';

interface MenuContext {
  own: boolean;
  canPin: boolean;
}

// A menu opened on one attachment downloads and saves that one, whatever its kind.
export function downloadTargets(message: ChatMessage, attachment?: ChatAttachment): ChatAttachment[] {
  if (attachment) return isDownloadable(attachment) ? [attachment] : [];
  return messageDownloads(message.attachments);
}

// Only attachments the service holds can be copied: none still on its way up.
export function saveableAttachments(message: ChatMessage, attachment?: ChatAttachment): SaveableFile[] {
  return (attachment ? [attachment] : message.attachments).flatMap((one) => saveableFileOf(one) ?? []);
}

const saveToMySpaceAction = (message: ChatMessage, attachment?: ChatAttachment): MenuAction[] => (saveableAttachments(message, attachment).length > 0 ? ['saveToMySpace'] : []);
const pinAction = (message: ChatMessage, context: MenuContext): MenuAction[] => (context.canPin ? [message.isPinned ? 'unpin' : 'pin'] : []);
const ownActions = (context: MenuContext): MenuAction[] => (context.own ? ['edit', 'delete'] : []);

export function hoverMenuActions(message: ChatMessage, context: MenuContext): MenuAction[] {
  return [...(hasText(message) ? (['copy'] as const) : []), ...pinAction(message, context), ...saveToMySpaceAction(message), 'save', 'select', ...ownActions(context)];
}

export function contextMenuActions(message: ChatMessage, context: MenuContext, attachment?: ChatAttachment): MenuAction[] {
  return [
    'reply',
    'forward',
    'select',
    'copy',
    ...(downloadTargets(message, attachment).length > 0 ? (['download'] as const) : []),
    ...saveToMySpaceAction(message, attachment),
    ...pinAction(message, context),
    'save',
    ...ownActions(context),
  ];
}
