// What people do, turned into notifications as the organisation's service would: the recipient's
// settings choose the stream channels, kinds worth keeping also become alerts of the bell list, and
// what a person reads on one device is withdrawn from the others.
import { randomUUID } from 'node:crypto';
import type { NotificationAction } from '../../../web/app/contracts/notifications/actions.ts';
import { notificationDeliverySchema, type NotificationDelivery, type NotificationKind } from '../../../web/app/contracts/notifications/deliveries.ts';
import type { NotificationTarget } from '../../../web/app/contracts/notifications/targets.ts';
import { perService } from '../area-state.ts';
import type { ServiceState } from '../state.ts';
import { notificationSettingsBook, type SeededAlert } from './notification-settings.ts';

// Plain chat messages are counted by the chat's unread summary and a ring is a live call; every
// other kind is kept in the bell list.
const UNLISTED = new Set<NotificationKind>(['chat.message.received', 'chat.call.rang']);
const EXCERPT_LIMIT = 500;
const NAME_LIMIT = 160;

export interface Happening {
  kind: NotificationKind;
  target: NotificationTarget;
  senderId: string;
  // Plain text; what the alert and the toast quote.
  excerpt: string;
  // The alert's title in the bell list.
  title: string;
  // What one later read withdraws together (one conversation, one call).
  topic: string;
  replyable?: boolean;
  // The end of a ring.
  expiresAt?: string;
  // Stream channels beyond which it never goes, whatever the settings say.
  channels?: readonly string[];
}

interface Sent {
  eventId: string;
  alertId: string | undefined;
  topic: string;
}

// A display text: no control characters, at most `limit` code units, never empty.
export function displayText(text: string, limit: number): string {
  let out = '';
  for (const character of text.replace(/[\u0000-\u001f\u007f]+/g, ' ').replace(/\s+/g, ' ').trim()) {
    if (out.length + character.length > limit) break;
    out += character;
  }
  return out || '…';
}

export class NotificationEmitter {
  readonly #state: ServiceState;
  readonly #sent = new Map<string, Sent[]>();

  constructor(state: ServiceState) {
    this.#state = state;
  }

  // Null when the recipient's settings send this kind nowhere.
  emit(recipientId: string, happening: Happening): NotificationDelivery | null {
    const book = notificationSettingsBook(this.#state);
    const { kind, target } = happening;
    const channels = book.streamChannels(recipientId, kind).filter((channel) => !happening.channels || happening.channels.includes(channel));
    const listedKind = UNLISTED.has(kind) ? null : (kind as SeededAlert['kind']);
    if (listedKind === null && channels.length === 0) return null;
    const sender = this.#state.sessions.user(happening.senderId);
    const senderName = displayText(sender?.fullName || sender?.email || '', NAME_LIMIT);
    const excerpt = displayText(happening.excerpt, EXCERPT_LIMIT);
    const alert = listedKind ? book.recordAlert(recipientId, { kind: listedKind, target, title: displayText(happening.title, NAME_LIMIT), senderName, excerpt }) : null;
    const eventId = randomUUID();
    const actions: NotificationAction[] =
      kind === 'chat.call.rang'
        ? [
            { type: 'answer-ring', target, eventId },
            { type: 'decline-ring', target, eventId },
          ]
        : [
            { type: 'open-target', target },
            ...(alert ? [{ type: 'mark-read' as const, target, alertId: alert.id }] : []),
            ...(happening.replyable ? [{ type: 'reply' as const, target }] : []),
          ];
    const delivery = notificationDeliverySchema.parse({
      eventId,
      ...(alert ? { alertId: alert.id } : {}),
      occurredAt: alert?.createdAt ?? new Date().toISOString(),
      kind,
      target,
      preview: {
        level: 'sender-and-preview',
        organizationName: displayText(this.#organizationOf(recipientId), NAME_LIMIT),
        senderName,
        excerpt,
        senderId: happening.senderId,
      },
      actions,
      ...(happening.expiresAt ? { expiresAt: happening.expiresAt } : {}),
    });
    // Muted by every setting yet listed: logged for the bell's count, sent to no channel.
    this.#state.notifications.pushEvent(recipientId, delivery, channels);
    this.#sent.set(recipientId, [...(this.#sent.get(recipientId) ?? []), { eventId, alertId: alert?.id, topic: happening.topic }]);
    return delivery;
  }

  // The person has seen the topic: its notifications leave every device and its alerts are read.
  withdraw(personId: string, topic: string): void {
    const sent = this.#sent.get(personId) ?? [];
    const gone = sent.filter((entry) => entry.topic === topic);
    if (gone.length === 0) return;
    this.#sent.set(personId, sent.filter((entry) => entry.topic !== topic));
    this.#state.notifications.pushNotificationsRemoved(personId, gone.map((entry) => entry.eventId));
    const alertIds = gone.flatMap((entry) => (entry.alertId ? [entry.alertId] : []));
    if (alertIds.length > 0) notificationSettingsBook(this.#state).markRead(personId, alertIds);
  }

  #organizationOf(personId: string): string {
    const email = this.#state.sessions.user(personId)?.email.toLowerCase() ?? '';
    return this.#state.organizations.find((organization) => email.endsWith(`@${organization.domain}`))?.title ?? email;
  }
}

export const notificationEmitter = perService((state: ServiceState) => new NotificationEmitter(state));
