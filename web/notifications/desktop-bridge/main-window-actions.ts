// What the dispatcher does in this main window: the window, the organisations, the call host and
// the requests of the active organisation.
import { getDefaultStore } from 'jotai';
import { leaveLiveRoom, declineRing as declineRingEndpoint } from '../../app/calls/endpoints';
import { createCallHostOperations } from '../../app/calls/host-operations';
import { activeServerId, listServerProfiles } from '../../app/organizations/organization-store';
import { performOrganizationSwitch } from '../../app/organizations/switch';
import { readAccessToken } from '../../app/session/session-store';
import type { HostBridge } from '../../desktop/host-bridge';
import { focusMainWindow } from '../../desktop/focus-main-window';
import { pageRequests, replyContent, type WebNotificationRequests } from '../browser/web-notification-action-dispatcher';
import { AuthenticationRequiredError } from '../clients/client-errors';
import type { DispatcherCallbacks } from './main-notification-action-dispatcher';

export const ORGANIZATION_NOT_ACTIVE_MESSAGE = 'Organization is not active';

export interface MainWindowActionOptions {
  host: HostBridge;
  navigate(path: string): void;
  confirmLeaveCall(): Promise<boolean>;
  requests?: WebNotificationRequests;
}

export function mainWindowActions(options: MainWindowActionOptions): DispatcherCallbacks {
  const store = getDefaultStore();
  const requests = options.requests ?? pageRequests;
  const calls = createCallHostOperations(store, {
    leave: (liveRoomId) => leaveLiveRoom.request(liveRoomId),
    decline: (liveRoomId) => declineRingEndpoint.request(liveRoomId),
  });
  return {
    focusMain: () => focusMainWindow(options.host),
    activeOrganization: activeServerId,
    activeCall: () => calls.activeCall(),
    confirmCallConflict: async () => ((await options.confirmLeaveCall()) ? 'leave' : 'cancel'),
    leaveCall: (callId) => calls.leaveCall(callId),
    async switchOrganization(target) {
      const profile = listServerProfiles().find((candidate) => candidate.id === target.organizationId);
      if (!profile) return 'auth-required';
      const result = await performOrganizationSwitch(profile, { navigate: options.navigate, reload: () => undefined });
      return result.requiresLogin ? 'auth-required' : 'switched';
    },
    navigate: options.navigate,
    async markAlertRead(_organizationId, alertId) {
      await requests.markAlertRead(alertId);
    },
    // Written as the browser's notifications write it, so both roads leave the same message.
    async reply(organizationId, reply) {
      if (activeServerId() !== organizationId) throw new Error(ORGANIZATION_NOT_ACTIVE_MESSAGE);
      const listed = listServerProfiles().some((candidate) => candidate.id === organizationId);
      if (!listed || !readAccessToken(organizationId)) throw new AuthenticationRequiredError();
      const content = replyContent(reply.text);
      if (reply.threadRootId !== undefined) await requests.replyToChatMessage(reply.threadRootId, { content });
      else await requests.sendChatMessage(reply.conversationId, { content, ...(reply.messageId !== undefined ? { replyToId: reply.messageId } : {}) });
    },
    answerRing: (organizationId, ring) => calls.answerRing(organizationId, { liveRoomId: ring.roomId, conversationId: ring.conversationId }),
    declineRing: (organizationId, roomId) => calls.declineRing(organizationId, roomId),
  };
}
