// The service window's store: one per identity, shared by that identity's organisation engines,
// each of which sees only its own organisation through a view.
import type { NotificationDelivery } from '../../app/contracts/notifications/deliveries';
import type { NotificationEventStore, StoredDelivery } from './notification-record';
import { NotificationStore, type NotificationStoreOptions } from './notification-store';

export const DESKTOP_NOTIFICATION_STORE_DATABASE = 'qiro-desktop-notification-state';

export class OrganizationMismatchError extends Error {
  constructor() {
    super('Organization mismatch');
    this.name = 'OrganizationMismatchError';
  }
}

export class DesktopNotificationStore implements NotificationEventStore {
  readonly #store: NotificationStore;

  constructor(options: NotificationStoreOptions) {
    this.#store = new NotificationStore({ ...options, databaseName: options.databaseName ?? DESKTOP_NOTIFICATION_STORE_DATABASE });
  }

  accept(organizationId: string, event: NotificationDelivery) {
    return this.#store.accept(organizationId, event);
  }

  markDisplayed(organizationId: string, eventId: string, at: string) {
    return this.#store.markDisplayed(organizationId, eventId, at);
  }

  markRingActive(organizationId: string, eventId: string) {
    return this.#store.markRingActive(organizationId, eventId);
  }

  activeRings(organizationId?: string) {
    return this.#store.activeRings(organizationId);
  }

  pending(organizationId?: string) {
    return this.#store.pending(organizationId);
  }

  prune(before: string) {
    return this.#store.prune(before);
  }

  close(): void {
    this.#store.close();
  }

  forOrganization(organizationId: string): NotificationEventStore {
    const own = (other: string | undefined) => other === undefined || other === organizationId;
    const refuse = () => Promise.reject(new OrganizationMismatchError());
    return {
      accept: (other, event) => (other === organizationId ? this.accept(other, event) : refuse()),
      markDisplayed: (other, eventId, at) => (other === organizationId ? this.markDisplayed(other, eventId, at) : refuse()),
      markRingActive: (other, eventId) => (other === organizationId ? this.markRingActive(other, eventId) : refuse()),
      activeRings: (other?: string): Promise<StoredDelivery[]> => (own(other) ? this.activeRings(organizationId) : refuse()),
      pending: (other?: string): Promise<StoredDelivery[]> => (own(other) ? this.pending(organizationId) : refuse()),
      // Prunes the whole identity, not only this organisation.
      prune: (before) => this.prune(before),
    };
  }
}
