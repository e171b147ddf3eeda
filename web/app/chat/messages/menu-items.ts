// Which actions a message's menus offer, in the order they are listed.
import type { ChatMessage } from '../../contracts/chat';
import { hasText } from './bubble-rules';

export type MenuAction = 'reply' | 'forward' | 'select' | 'copy' | 'download' | 'pin' | 'unpin' | 'save' | 'edit' | 'delete';

interface MenuContext {
  own: boolean;
  canPin: boolean;
}

const DOWNLOADABLE = new Set(['audio', 'voice', 'image', 'video']);

export function downloadableAttachments(message: ChatMessage) {
  return message.attachments.filter((attachment) => DOWNLOADABLE.has(attachment.category) && Boolean(attachment.url) && !attachment._uploadStatus);
}

const pinAction = (message: ChatMessage, context: MenuContext): MenuAction[] => (context.canPin ? [message.isPinned ? 'unpin' : 'pin'] : []);
const ownActions = (context: MenuContext): MenuAction[] => (context.own ? ['edit', 'delete'] : []);

export function hoverMenuActions(message: ChatMessage, context: MenuContext): MenuAction[] {
  return [...(hasText(message) ? (['copy'] as const) : []), ...pinAction(message, context), 'save', 'select', ...ownActions(context)];
}

export function contextMenuActions(message: ChatMessage, context: MenuContext): MenuAction[] {
  return [
    'reply',
    'forward',
    'select',
    'copy',
    ...(downloadableAttachments(message).length > 0 ? (['download'] as const) : []),
    ...pinAction(message, context),
    'save',
    ...ownActions(context),
  ];
}
