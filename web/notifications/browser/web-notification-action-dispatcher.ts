// Carries out a notification's action inside the page, for the page's active organisation only.
import type { SanitizedAction } from '../../app/contracts/notifications/actions';
import { notificationTargetRoute } from '../navigation/notification-target-route';
import {
  answerRing,
  declineRing,
  markAlertRead,
  replyToChatMessage,
  sendChatMessage,
} from './browser-endpoints';

export class InvalidWebNotificationActionError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'InvalidWebNotificationActionError';
  }
}

export interface WebNotificationRequests {
  markAlertRead(alertId: string): Promise<unknown>;
  sendChatMessage(conversationId: string, body: { content: string; replyToId?: string }): Promise<unknown>;
  replyToChatMessage(threadRootId: string, body: { content: string }): Promise<unknown>;
  answerRing(conversationId: string): Promise<unknown>;
  declineRing(roomId: string): Promise<unknown>;
}

export const pageRequests: WebNotificationRequests = {
  markAlertRead: (alertId) => markAlertRead.request(alertId, { read: true }),
  sendChatMessage: (conversationId, body) => sendChatMessage.request(conversationId, body),
  replyToChatMessage: (threadRootId, body) => replyToChatMessage.request(threadRootId, body),
  answerRing: (conversationId) => answerRing.request(conversationId),
  declineRing: (roomId) => declineRing.request(roomId),
};

const ENTITIES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

export function replyContent(text: string): string {
  return `<p>${text.replace(/[&<>"']/g, (character) => ENTITIES[character]!)}</p>`;
}

export interface WebNotificationActionDispatcherOptions {
  organizationId: string;
  navigate(route: string): unknown;
  requests?: Partial<WebNotificationRequests>;
}

export class WebNotificationActionDispatcher {
  readonly #organizationId: string;
  readonly #navigate: (route: string) => unknown;
  readonly #requests: WebNotificationRequests;

  constructor(options: WebNotificationActionDispatcherOptions) {
    this.#organizationId = options.organizationId;
    this.#navigate = options.navigate;
    this.#requests = { ...pageRequests, ...options.requests };
  }

  async dispatch(action: SanitizedAction, options: { replyText?: string } = {}): Promise<void> {
    const refuse = (message: string): never => {
      throw new InvalidWebNotificationActionError(message);
    };
    if (action.target.organizationId !== this.#organizationId) refuse('Browser notification action is not for the Active Organization');
    const { target } = action.target;
    switch (action.type) {
      case 'open-target': {
        const route = notificationTargetRoute(target);
        if (!route.ok) refuse(route.message || 'Invalid notification target');
        else this.#navigate(route.route);
        return;
      }
      case 'mark-read':
        if (action.alertId === undefined) refuse('Notification Service Alert read requires alertId');
        else await this.#requests.markAlertRead(action.alertId);
        return;
      case 'reply': {
        const text = options.replyText;
        if (text === undefined || text.trim() === '') refuse('Notification reply requires non-blank replyText');
        const content = replyContent(text!);
        if (target.type === 'chat-conversation') await this.#requests.sendChatMessage(target.conversationId, { content });
        else if (target.type === 'chat-message') {
          await this.#requests.sendChatMessage(target.conversationId, { content, replyToId: target.messageId });
        } else if (target.type === 'chat-thread') await this.#requests.replyToChatMessage(target.threadRootId, { content });
        else refuse(`Notification reply cannot target ${target.type}`);
        return;
      }
      case 'answer-ring':
        if (target.type !== 'call-room' || target.conversationId === undefined) {
          refuse('Answer Ring requires a call-room with conversationId');
        } else await this.#requests.answerRing(target.conversationId);
        return;
      case 'decline-ring':
        if (target.type !== 'call-room') refuse('Decline Ring requires a call-room');
        else await this.#requests.declineRing(target.roomId);
        return;
      default:
        refuse(`Unsupported notification action: ${String((action as { type: unknown }).type)}`);
    }
  }
}
