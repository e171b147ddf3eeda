// Carries out in the main window the action a toast asked for: bring the window forward, settle
// a running call first, switch to the action's organisation, then act.
import type { SanitizedAction } from '../../app/contracts/notifications/actions';
import type { ScopedTarget } from '../../app/contracts/notifications/targets';
import { notificationTargetRoute } from '../navigation/notification-target-route';

export type DispatchResult = 'handled' | 'cancelled' | 'failed' | 'auth-required';

export interface CallStatus {
  active: boolean;
  organizationId: string | null;
  callId: string | null;
}

export interface CallConflict {
  kind: 'answer-ring' | 'switch-organization';
  call: CallStatus;
  targetOrganizationId: string;
}

export interface ChatReply {
  conversationId: string;
  messageId?: string;
  threadRootId?: string;
  text: string;
}

export interface DispatcherCallbacks {
  focusMain(): Promise<void> | void;
  activeOrganization(): string | null;
  activeCall(): CallStatus;
  confirmCallConflict(conflict: CallConflict): Promise<'leave' | 'cancel'>;
  leaveCall(callId: string): Promise<void>;
  switchOrganization(target: ScopedTarget): Promise<'switched' | 'auth-required'>;
  navigate(path: string): void;
  markAlertRead(organizationId: string, alertId: string): Promise<void>;
  reply(organizationId: string, reply: ChatReply): Promise<void>;
  answerRing(organizationId: string, ring: { roomId: string; conversationId: string }): Promise<void> | void;
  declineRing(organizationId: string, roomId: string): Promise<void>;
}

export interface DispatchRequest {
  requestId: string;
  action: SanitizedAction;
  replyText?: string;
}

const isActive = (call: CallStatus) => call.active && call.organizationId !== null && call.callId !== null;

export class MainNotificationActionDispatcher {
  readonly #callbacks: DispatcherCallbacks;
  readonly #outcomes = new Map<string, Promise<DispatchResult>>();

  constructor(callbacks: DispatcherCallbacks) {
    this.#callbacks = callbacks;
  }

  dispatch(request: DispatchRequest): Promise<DispatchResult> {
    const seen = this.#outcomes.get(request.requestId);
    if (seen) return seen;
    const outcome = this.#run(request).catch((): DispatchResult => 'failed');
    this.#outcomes.set(request.requestId, outcome);
    return outcome;
  }

  async #run({ action, replyText }: DispatchRequest): Promise<DispatchResult> {
    const callbacks = this.#callbacks;
    await callbacks.focusMain();
    const organizationId = action.target.organizationId;
    const target = action.target.target;
    const call = callbacks.activeCall();
    const active = isActive(call);
    const answerConflict = action.type === 'answer-ring' && target.type === 'call-room' && active && call.callId !== target.roomId;
    const organizationConflict = active && call.organizationId !== organizationId;
    if (answerConflict || organizationConflict) {
      const answer = await callbacks.confirmCallConflict({
        kind: answerConflict ? 'answer-ring' : 'switch-organization',
        call,
        targetOrganizationId: organizationId,
      });
      if (answer === 'cancel') return 'cancelled';
      await callbacks.leaveCall(call.callId!);
    }
    if (callbacks.activeOrganization() !== organizationId) {
      const switched = await callbacks.switchOrganization(action.target);
      if (switched !== 'switched') return switched;
    }
    switch (action.type) {
      case 'open-target': {
        const route = notificationTargetRoute(target);
        if (!route.ok) return 'failed';
        callbacks.navigate(route.route);
        return 'handled';
      }
      case 'mark-read':
        if (action.alertId === undefined) return 'failed';
        await callbacks.markAlertRead(organizationId, action.alertId);
        return 'handled';
      case 'reply': {
        const text = replyText?.trim() ?? '';
        if (text === '') return 'failed';
        if (target.type === 'chat-conversation') await callbacks.reply(organizationId, { conversationId: target.conversationId, text });
        else if (target.type === 'chat-message') {
          await callbacks.reply(organizationId, { conversationId: target.conversationId, messageId: target.messageId, text });
        } else if (target.type === 'chat-thread') {
          await callbacks.reply(organizationId, {
            conversationId: target.conversationId,
            messageId: target.messageId,
            threadRootId: target.threadRootId,
            text,
          });
        } else return 'failed';
        return 'handled';
      }
      case 'answer-ring':
        if (target.type !== 'call-room' || target.conversationId === undefined) return 'failed';
        await callbacks.answerRing(organizationId, { roomId: target.roomId, conversationId: target.conversationId });
        return 'handled';
      case 'decline-ring':
        if (target.type !== 'call-room') return 'failed';
        await callbacks.declineRing(organizationId, target.roomId);
        return 'handled';
      default:
        return 'failed';
    }
  }
}
