// Keys that decide which deliveries share a toast: the organisation and the parts of the target
// that name one thing, as compact JSON.
import type { NotificationTarget } from '../../app/contracts/notifications/targets';

function targetParts(target: NotificationTarget): string[] {
  switch (target.type) {
    case 'mail-message':
      return [target.type, target.messageId];
    case 'calendar-event':
      return [target.type, target.eventId, target.date];
    case 'calendar-date':
      return [target.type, target.date];
    case 'chat-conversation':
      return [target.type, target.conversationId];
    case 'chat-message':
      return [target.type, target.conversationId, target.messageId];
    case 'chat-thread':
      return [target.type, target.conversationId, target.messageId, target.threadRootId];
    case 'call-room':
      return [target.type, target.roomId, target.conversationId ?? ''];
    case 'alert-list':
    case 'organization-login':
      return [target.type];
  }
}

export function targetGroupKey(organizationId: string, target: NotificationTarget): string {
  return JSON.stringify([organizationId, ...targetParts(target)]);
}

// Every ring is its own toast.
export function ringGroupKey(organizationId: string, eventId: string): string {
  return JSON.stringify([organizationId, 'ring', eventId]);
}

export function overflowGroupKey(organizationId: string): string {
  return JSON.stringify([organizationId, 'overflow']);
}
