// What a test tells the service from outside its process: push notification frames to one
// person of one organisation, and set that person's chat unread counts. A person belongs to the
// organisation whose domain their e-mail address lies in.
import { z } from 'zod';
import { notificationDeliverySchema } from '../../../web/app/contracts/notifications/deliveries';
import { json, ProblemReply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import type { ServiceState } from '../state.ts';
import { readBody } from './auth.ts';

export const NOTIFICATION_CONTROL_PATH = '/test-control/notifications';
export const MAX_PUSHED_FRAMES = 500;

const identifier = z.string().min(1).max(200);

const frameSchema = z.discriminatedUnion('type', [
  z.strictObject({ type: z.literal('event'), event: notificationDeliverySchema }),
  z.strictObject({ type: z.literal('live-event'), event: notificationDeliverySchema }),
  z.strictObject({ type: z.literal('alert-read'), alertIds: z.array(identifier).min(1).max(100) }),
  z.strictObject({ type: z.literal('notifications-removed'), eventIds: z.array(identifier).min(1).max(100) }),
]);

const pushSchema = z.strictObject({
  organizationId: identifier,
  personId: identifier,
  frames: z.array(frameSchema).min(1).max(MAX_PUSHED_FRAMES),
});

const unreadSchema = z.strictObject({
  organizationId: identifier,
  personId: identifier,
  unreadMessages: z.int().min(0),
  unreadConversations: z.int().min(0),
});

function memberOf(state: ServiceState, organizationId: string, personId: string): string {
  const organization = state.organizations.find((candidate) => candidate.domain === organizationId);
  const person = state.sessions.user(personId);
  if (!organization || !person || !person.email.toLowerCase().endsWith(`@${organization.domain}`)) {
    throw new ProblemReply('NOT_FOUND', { detail: 'No such person in this organisation.' });
  }
  return person.id;
}

function push({ body, state }: RouteContext) {
  const request = readBody(pushSchema, body);
  const personId = memberOf(state, request.organizationId, request.personId);
  const cursors: (string | null)[] = request.frames.map((frame) => {
    switch (frame.type) {
      case 'event':
        return state.notifications.pushEvent(personId, frame.event);
      case 'live-event':
        state.notifications.pushLiveEvent(personId, frame.event);
        return null;
      case 'alert-read':
        return state.notifications.pushAlertRead(personId, frame.alertIds);
      case 'notifications-removed':
        return state.notifications.pushNotificationsRemoved(personId, frame.eventIds);
    }
  });
  return json({ cursors });
}

export const notificationsControlArea: ServiceArea = {
  name: 'notifications-control',
  routes: {
    [`POST ${NOTIFICATION_CONTROL_PATH}/frames`]: push,
    [`PUT ${NOTIFICATION_CONTROL_PATH}/chat-unread`]: ({ body, state }) => {
      const request = readBody(unreadSchema, body);
      const { unreadMessages, unreadConversations } = request;
      state.chatUnread.set(memberOf(state, request.organizationId, request.personId), { unreadMessages, unreadConversations });
      return json({ unreadMessages, unreadConversations });
    },
  },
};
