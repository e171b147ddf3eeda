// A person's notification settings on the test service: the channels and policies it offers,
// the person's overrides and mute flag, messenger links made through a link token, and the
// in-app alert list. Alerts also go out on the person's notification stream, so the unread
// summary and the stream agree with the list.
import { randomBytes, randomUUID } from 'node:crypto';
import {
  alertListQuerySchema,
  alertReadSchema,
  messengerLinkUpdateSchema,
  messengerSchema,
  notificationPreferencesSchema,
  notificationSettingsSchema,
  type AlertItem,
  type Messenger,
  type MessengerLink,
  type NotificationPolicy,
  type NotificationPreferences,
  type NotificationSettings,
  type NotificationSettingsMetadata,
} from '../../../web/app/contracts/notification-settings.ts';
import type { NotificationKind } from '../../../web/app/contracts/notifications/deliveries.ts';
import type { NotificationTarget } from '../../../web/app/contracts/notifications/targets.ts';
import { perService } from '../area-state.ts';
import { json, noContent, ProblemReply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import type { ServiceState } from '../state.ts';
import { readBody, unrestricted } from './auth.ts';

const EVENT_KINDS: [NotificationKind, string][] = [
  ['management.notice.created', 'Management notice'],
  ['mail.message.received', 'New mail message'],
  ['mail.reply.received', 'Mail reply'],
  ['mail.reminder.due', 'Mail reminder'],
  ['calendar.event.shared', 'Shared calendar event'],
  ['chat.message.received', 'Chat message'],
  ['chat.message.mentioned', 'Chat mention'],
  ['chat.thread.replied', 'Thread reply'],
  ['chat.group.invited', 'Conversation invitation'],
  ['chat.call.rang', 'Incoming call'],
  ['chat.call.missed', 'Missed call'],
];

const CHANNELS = [
  { id: 'desktop-stream', label: 'Desktop', available: true },
  { id: 'browser-stream', label: 'Browser', available: true },
  { id: 'bale', label: 'Bale', available: true },
  { id: 'telegram', label: 'Telegram', available: true },
  { id: 'email', label: 'Email', available: true },
  { id: 'sms', label: 'SMS', available: false },
];

// Management notices always reach the desktop and mail; calls are the system's to route by mail.
function policyOf(eventKind: string, channelId: string): NotificationPolicy {
  const management = eventKind === 'management.notice.created';
  const call = eventKind.startsWith('chat.call.');
  return {
    eventKind,
    channelId,
    available: channelId !== 'sms' && !(call && channelId === 'email'),
    mandatory: management && (channelId === 'desktop-stream' || channelId === 'email'),
    personOverrideAllowed: !(eventKind === 'chat.call.rang' && channelId === 'browser-stream'),
    defaultEnabled: channelId === 'desktop-stream' || channelId === 'browser-stream' || management,
  };
}

export const NOTIFICATION_SETTINGS_METADATA: NotificationSettingsMetadata = {
  channels: CHANNELS,
  eventKinds: EVENT_KINDS.map(([id, label]) => ({ id, label })),
  policies: EVENT_KINDS.flatMap(([kind]) => CHANNELS.map((channel) => policyOf(kind, channel.id))),
};

export interface SeededAlert {
  // A ring is a live call, never an alert of the list.
  kind: Exclude<NotificationKind, 'chat.call.rang'>;
  target: NotificationTarget;
  title: string;
  senderName?: string;
  excerpt?: string;
}

interface PersonNotifications {
  preferences: NotificationPreferences;
  settings: NotificationSettings;
  links: Map<Messenger, MessengerLink>;
  // Newest first.
  alerts: AlertItem[];
}

const iso = () => new Date().toISOString();

export class NotificationSettingsBook {
  readonly #people = new Map<string, PersonNotifications>();
  // Link token → who asked for it and for which messenger.
  readonly #tokens = new Map<string, { personId: string; messenger: Messenger }>();
  readonly #state: ServiceState;

  constructor(state: ServiceState) {
    this.#state = state;
  }

  person(personId: string): PersonNotifications {
    let person = this.#people.get(personId);
    if (!person) {
      person = {
        preferences: { overrides: [] },
        settings: { dndEnabled: false, previewLevel: 'sender-and-preview' },
        links: new Map(MESSENGERS_CONFIGURED.map((messenger) => [messenger, unlinked(messenger)])),
        alerts: [],
      };
      this.#people.set(personId, person);
    }
    return person;
  }

  // What the bot does when the person presses Start with the token's start parameter.
  completeLink(token: string, chatId: string): boolean {
    const holder = this.#tokens.get(token);
    if (!holder) return false;
    this.#tokens.delete(token);
    this.person(holder.personId).links.set(holder.messenger, { messenger: holder.messenger, configured: true, linked: true, isEnabled: true, chatId });
    return true;
  }

  issueToken(personId: string, messenger: Messenger): string {
    const token = randomBytes(18).toString('base64url');
    this.#tokens.set(token, { personId, messenger });
    return token;
  }

  // An alert of the list only; the caller puts its event on the stream.
  recordAlert(personId: string, seeded: SeededAlert): AlertItem {
    const alert: AlertItem = {
      id: randomUUID(),
      kind: seeded.kind,
      target: seeded.target,
      presentation: { title: seeded.title, senderName: seeded.senderName ?? null, excerpt: seeded.excerpt ?? null },
      readAt: null,
      createdAt: iso(),
    };
    this.person(personId).alerts.unshift(alert);
    return alert;
  }

  addAlert(personId: string, seeded: SeededAlert): AlertItem {
    const alert = this.recordAlert(personId, seeded);
    this.#state.notifications.pushEvent(personId, {
      eventId: randomUUID(),
      alertId: alert.id,
      occurredAt: alert.createdAt,
      kind: seeded.kind,
      target: seeded.target,
      preview: { level: 'organization-only', organizationName: 'Qiro' },
      actions: [],
    });
    return alert;
  }

  // The stream channels that get an event of this kind: the offered policy, the person's
  // override where one is allowed, and while the mute switch is on only what is mandatory.
  streamChannels(personId: string, kind: NotificationKind): string[] {
    const person = this.person(personId);
    return STREAM_CHANNELS.filter((channelId) => {
      const policy = policyOf(kind, channelId);
      if (!policy.available) return false;
      if (policy.mandatory) return true;
      if (person.settings.dndEnabled) return false;
      const override = person.preferences.overrides.find((candidate) => candidate.eventKind === kind && candidate.channelId === channelId);
      return override && policy.personOverrideAllowed ? override.enabled : policy.defaultEnabled;
    });
  }

  markRead(personId: string, ids: string[]): void {
    const read = new Set(ids);
    const now = iso();
    const changed: string[] = [];
    for (const alert of this.person(personId).alerts) {
      if (!read.has(alert.id) || alert.readAt !== null) continue;
      alert.readAt = now;
      changed.push(alert.id);
    }
    if (changed.length > 0) this.#state.notifications.pushAlertRead(personId, changed);
  }
}

const STREAM_CHANNELS = ['desktop-stream', 'browser-stream'];
const MESSENGERS_CONFIGURED: Messenger[] = ['bale', 'telegram'];
const unlinked = (messenger: Messenger): MessengerLink => ({ messenger, configured: true, linked: false, isEnabled: false, chatId: null });

export const notificationSettingsBook = perService((state: ServiceState) => new NotificationSettingsBook(state));

function personOf(context: RouteContext): PersonNotifications {
  return notificationSettingsBook(context.state).person(unrestricted(context).userId);
}

function messengerParam(context: RouteContext): Messenger {
  const parsed = messengerSchema.safeParse(context.params.messenger);
  if (!parsed.success) throw new ProblemReply('NOT_FOUND');
  return parsed.data;
}

function linkedMessenger(context: RouteContext): { person: PersonNotifications; messenger: Messenger } {
  const person = personOf(context);
  const messenger = messengerParam(context);
  if (!person.links.get(messenger)?.linked) throw new ProblemReply('NOT_FOUND');
  return { person, messenger };
}

// An override the service does not offer to the person is refused, as the real service does.
function checkOverrides(preferences: NotificationPreferences): void {
  for (const override of preferences.overrides) {
    const policy = NOTIFICATION_SETTINGS_METADATA.policies.find((p) => p.eventKind === override.eventKind && p.channelId === override.channelId);
    if (policy && (policy.mandatory || !policy.personOverrideAllowed)) {
      throw new ProblemReply('FORBIDDEN', { detail: 'This notification is not the person’s to change.' });
    }
  }
}

const BOT_ADDRESS: Record<Messenger, string> = {
  bale: 'https://ble.ir/qiro_test_bot?start=',
  telegram: 'https://t.me/qiro_test_bot?start=',
};

export const notificationSettingsArea: ServiceArea = {
  name: 'notification-settings',
  routes: {
    'GET /v1/notifications/me/adapters': (context) => {
      unrestricted(context);
      return json(NOTIFICATION_SETTINGS_METADATA);
    },
    'GET /v1/notifications/me/preferences': (context) => json(personOf(context).preferences),
    'PUT /v1/notifications/me/preferences': (context) => {
      const person = personOf(context);
      const preferences = readBody(notificationPreferencesSchema, context.body);
      checkOverrides(preferences);
      person.preferences = preferences;
      return json(person.preferences);
    },
    'GET /v1/notifications/me/settings': (context) => json(personOf(context).settings),
    'PUT /v1/notifications/me/settings': (context) => {
      const person = personOf(context);
      person.settings = readBody(notificationSettingsSchema, context.body);
      return json(person.settings);
    },
    'GET /v1/notifications/me/messengers': (context) => json({ items: [...personOf(context).links.values()] }),
    'POST /v1/notifications/me/messengers/{messenger}/link-tokens': (context) => {
      const { userId } = unrestricted(context);
      const messenger = messengerParam(context);
      const token = notificationSettingsBook(context.state).issueToken(userId, messenger);
      return json({ deepLink: `${BOT_ADDRESS[messenger]}${token}` }, 201);
    },
    'PATCH /v1/notifications/me/messengers/{messenger}': (context) => {
      const { person, messenger } = linkedMessenger(context);
      const { isEnabled } = readBody(messengerLinkUpdateSchema, context.body);
      const link = { ...person.links.get(messenger)!, isEnabled };
      person.links.set(messenger, link);
      return json(link);
    },
    'DELETE /v1/notifications/me/messengers/{messenger}': (context) => {
      const { person, messenger } = linkedMessenger(context);
      person.links.set(messenger, unlinked(messenger));
      return noContent;
    },
    'GET /v1/notifications/me/alerts': (context) => {
      const person = personOf(context);
      const limit = Number(context.url.searchParams.get('limit') ?? 50);
      const { limit: checked } = readBody(alertListQuerySchema, { limit });
      return json({ items: person.alerts.slice(0, checked), pageInfo: { nextCursor: null, hasMore: person.alerts.length > checked } });
    },
    'PATCH /v1/notifications/me/alerts': (context) => {
      const { userId } = unrestricted(context);
      readBody(alertReadSchema, context.body);
      const book = notificationSettingsBook(context.state);
      book.markRead(userId, book.person(userId).alerts.map((alert) => alert.id));
      return noContent;
    },
    'PATCH /v1/notifications/me/alerts/{alertId}': (context) => {
      const { userId } = unrestricted(context);
      readBody(alertReadSchema, context.body);
      const book = notificationSettingsBook(context.state);
      const alert = book.person(userId).alerts.find((item) => item.id === context.params.alertId);
      if (!alert) throw new ProblemReply('NOT_FOUND');
      book.markRead(userId, [alert.id]);
      return json({ id: alert.id, readAt: alert.readAt });
    },
  },
};
