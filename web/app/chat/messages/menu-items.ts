// Which actions a message's menus offer, in the order they are listed.
import type { ChatMessage } from '../../contracts/chat';
import type { SaveableFile } from '../../drive/transfers/file-transfer-service';
import { hasText } from './bubble-rules';

export type MenuAction = 'reply' | 'forward' | 'select' | 'copy' | 'download' | 'saveToMySpace' | 'pin' | 'unpin' | 'save' | 'edit' | 'delete';

interface MenuContext {
  own: boolean;
  canPin: boolean;
}

const DOWNLOADABLE = new Set(['audio', 'voice', 'image', 'video']);

export function downloadableAttachments(message: ChatMessage) {
  return message.attachments.filter((attachment) => DOWNLOADABLE.has(attachment.category) && Boolean(attachment.url) && !attachment._uploadStatus);
}

// Only attachments the service holds can be copied: none still on its way up.
export function saveableAttachments(message: ChatMessage): SaveableFile[] {
  return message.attachments
    .filter((attachment) => !attachment._localId && !attachment._uploadStatus)
    .map((attachment) => ({
      source: 'chat',
      id: attachment.id,
      fileName: attachment.fileName,
      sizeBytes: typeof attachment.fileSize === 'number' ? attachment.fileSize : 0,
      mimeType: typeof attachment.mimeType === 'string' ? attachment.mimeType : '',
    }));
}

const saveToMySpaceAction = (message: ChatMessage): MenuAction[] => (saveableAttachments(message).length > 0 ? ['saveToMySpace'] : []);
const pinAction = (message: ChatMessage, context: MenuContext): MenuAction[] => (context.canPin ? [message.isPinned ? 'unpin' : 'pin'] : []);
const ownActions = (context: MenuContext): MenuAction[] => (context.own ? ['edit', 'delete'] : []);

export function hoverMenuActions(message: ChatMessage, context: MenuContext): MenuAction[] {
  return [...(hasText(message) ? (['copy'] as const) : []), ...pinAction(message, context), ...saveToMySpaceAction(message), 'save', 'select', ...ownActions(context)];
}

export function contextMenuActions(message: ChatMessage, context: MenuContext): MenuAction[] {
  return [
    'reply',
    'forward',
    'select',
    'copy',
    ...(downloadableAttachments(message).length > 0 ? (['download'] as const) : []),
    ...saveToMySpaceAction(message),
    ...pinAction(message, context),
    'save',
    ...ownActions(context),
  ];
}
