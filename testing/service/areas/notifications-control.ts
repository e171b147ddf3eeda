// What a test tells the service from outside its process: push notification frames to one
// person of one organisation, and press Start in a messenger's bot with a link token, as the
// person would on their phone. A person belongs to the organisation whose domain their e-mail
// address lies in.
import { z } from 'zod';
import { notificationDeliverySchema } from '../../../web/app/contracts/notifications/deliveries';
import { json, ProblemReply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import type { ServiceState } from '../state.ts';
import { readBody } from './auth.ts';
import { notificationSettingsBook } from './notification-settings.ts';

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

const messengerStartSchema = z.strictObject({ token: z.string().min(1).max(200), chatId: z.string().regex(/^-?\d{1,20}$/) });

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
    // An unknown or used token is the bot's "link expired": nothing is linked.
    [`POST ${NOTIFICATION_CONTROL_PATH}/messenger-starts`]: ({ body, state }) => {
      const { token, chatId } = readBody(messengerStartSchema, body);
      if (!notificationSettingsBook(state).completeLink(token, chatId)) throw new ProblemReply('NOT_FOUND', { detail: 'No such link token.' });
      return json({ linked: true });
    },
  },
};
