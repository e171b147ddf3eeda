// Layout of the notification event databases. Changing a key path or an index means a new
// database version: an older `events` store is dropped on upgrade.
import type { NotificationDelivery } from '../../app/contracts/notifications/deliveries';

export const NOTIFICATION_DATABASE_VERSION = 3;
export const EVENTS_STORE = 'events';
export const EVENTS_KEY_PATH = ['personId', 'sessionId', 'organizationId', 'eventId'];

export const PENDING_ORDER_INDEX = 'by-session-pending-order';
export const ORGANIZATION_PENDING_ORDER_INDEX = 'by-session-organization-pending-order';
export const DISPLAYED_AT_INDEX = 'by-session-displayed-at';

export const EVENTS_INDEXES: Record<string, string[]> = {
  [PENDING_ORDER_INDEX]: ['personId', 'sessionId', 'displayState', 'occurredAt', 'organizationId', 'eventId'],
  [ORGANIZATION_PENDING_ORDER_INDEX]: ['personId', 'sessionId', 'organizationId', 'displayState', 'occurredAt', 'eventId'],
  // Records without displayedAt (pending, ringing) have no entry here.
  [DISPLAYED_AT_INDEX]: ['personId', 'sessionId', 'displayState', 'displayedAt', 'organizationId', 'eventId'],
};

export type DisplayState = 'pending' | 'displayed' | 'active-ring';

export interface NotificationRecord {
  personId: string;
  sessionId: string;
  organizationId: string;
  eventId: string;
  occurredAt: string;
  displayState: DisplayState;
  displayedAt?: string;
  event: NotificationDelivery;
}

export interface StoredDelivery {
  organizationId: string;
  event: NotificationDelivery;
}

// What an engine needs of a store: the whole store in browser mode, one organisation's view of
// it in the service window.
export interface NotificationEventStore {
  accept(organizationId: string, event: NotificationDelivery): Promise<'accepted' | 'duplicate'>;
  markDisplayed(organizationId: string, eventId: string, at: string): Promise<void>;
  markRingActive(organizationId: string, eventId: string): Promise<void>;
  activeRings(organizationId?: string): Promise<StoredDelivery[]>;
  pending(organizationId?: string): Promise<StoredDelivery[]>;
  prune(before: string): Promise<void>;
}

export function upgradeEventsStore(database: IDBDatabase, oldVersion: number): void {
  if (oldVersion < NOTIFICATION_DATABASE_VERSION && database.objectStoreNames.contains(EVENTS_STORE)) {
    database.deleteObjectStore(EVENTS_STORE);
  }
  const events = database.createObjectStore(EVENTS_STORE, { keyPath: EVENTS_KEY_PATH });
  for (const [name, keyPath] of Object.entries(EVENTS_INDEXES)) events.createIndex(name, keyPath, { unique: false });
}
