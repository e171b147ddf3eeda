// The main window's route for a notification target, and the target a route shows.
import { notificationTargetSchema, type NotificationTarget } from '../../app/contracts/notifications/targets';

export type TargetRoute = { ok: true; route: string } | { ok: false; message: string };

export const CALL_ROOM_ROUTE_MESSAGE = 'A call-room web route requires conversationId';

const chatRoute = (conversationId: string, query?: Record<string, string>) =>
  `/panel/chat/${encodeURIComponent(conversationId)}${query ? `?${new URLSearchParams(query)}` : ''}`;

export function notificationTargetRoute(target: NotificationTarget): TargetRoute {
  switch (target.type) {
    case 'mail-message':
      return { ok: true, route: `/panel/messages?messageId=${encodeURIComponent(target.messageId)}` };
    case 'calendar-event':
    case 'calendar-date':
      return { ok: true, route: `/panel/calendar?date=${encodeURIComponent(target.date)}` };
    case 'chat-conversation':
      return { ok: true, route: chatRoute(target.conversationId) };
    case 'chat-message':
      return { ok: true, route: chatRoute(target.conversationId, { msg: target.messageId }) };
    case 'chat-thread':
      return { ok: true, route: chatRoute(target.conversationId, { msg: target.messageId, thread: target.threadRootId }) };
    case 'call-room':
      return target.conversationId === undefined
        ? { ok: false, message: CALL_ROOM_ROUTE_MESSAGE }
        : { ok: true, route: chatRoute(target.conversationId) };
    case 'alert-list':
      return { ok: true, route: '/panel' };
    case 'organization-login':
      return { ok: true, route: '/auth/login/psw' };
  }
}

const CHAT_PATH = /^\/panel\/chat\/([^/]+)$/;

function decoded(segment: string): string | null {
  try {
    return decodeURIComponent(segment);
  } catch {
    return null;
  }
}

// What a route names before the target schema has judged it.
export function targetCandidateOfRoute(pathname: string, query: URLSearchParams): unknown {
  if (pathname === '/panel/messages' && query.has('messageId')) return { type: 'mail-message', messageId: query.get('messageId') };
  if (pathname === '/panel/calendar' && query.has('date')) return { type: 'calendar-date', date: query.get('date') };
  if (pathname === '/auth/login/psw') return { type: 'organization-login' };
  const chat = CHAT_PATH.exec(pathname);
  const conversationId = chat ? decoded(chat[1]!) : null;
  if (conversationId === null) return null;
  const messageId = query.get('msg');
  const threadRootId = query.get('thread');
  if (messageId === null) return { type: 'chat-conversation', conversationId };
  if (threadRootId === null) return { type: 'chat-message', conversationId, messageId };
  return { type: 'chat-thread', conversationId, messageId, threadRootId };
}

// Only a target that passes the target schema counts (ids must be UUIDs).
export function focusedTargetOfRoute(pathname: string, search: string): NotificationTarget | null {
  const parsed = notificationTargetSchema.safeParse(targetCandidateOfRoute(pathname, new URLSearchParams(search)));
  return parsed.success ? parsed.data : null;
}
