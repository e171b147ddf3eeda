// One engine per organisation and one event store per signed-in identity, shared by the engines
// of that identity; a change of identity gives the organisation a fresh engine and store.
import type { SanitizedAction } from '../../app/contracts/notifications/actions';
import { installRetention } from '../browser/store-retention';
import type { DeviceState, EngineClock, EngineScheduler, NotificationPresenter } from '../engine/engine-dependencies';
import { NotificationEngine } from '../engine/notification-engine';
import { PresentationCoordinator } from '../presenter/presentation-coordinator';
import { DesktopNotificationStore } from '../store/desktop-notification-store';
import type { NotificationEventStore } from '../store/notification-record';
import type { AcceptResult, IncomingDelivery } from '../stream/incoming-delivery';
import type { DesktopNotificationSettings } from './desktop-notification-settings';
import { identityKeyOf, type NotificationIdentity } from './notification-identity';

export const REGISTRY_DISPOSED_MESSAGE = 'Desktop engine registry disposed';
export const ORGANIZATION_MISMATCH_MESSAGE = 'Organization mismatch';

export interface RegistryStore {
  forOrganization(organizationId: string): NotificationEventStore;
  prune(before: string): Promise<void>;
  close(): void;
}

export interface EngineLike {
  accept(incoming: IncomingDelivery): Promise<AcceptResult>;
  suppressReadAlerts(alertIds: string[]): Promise<string[]>;
  removeEvents(organizationId: string, eventIds: string[]): Promise<string[]>;
  releaseClosedPresentation(handle: { id: string }): void;
  dispose(): void;
}

export interface DesktopEngineRegistryOptions {
  presenter: NotificationPresenter;
  settings: Pick<DesktopNotificationSettings, 'read'>;
  clock: EngineClock;
  scheduler: EngineScheduler;
  device(): Pick<DeviceState, 'locked' | 'focusedTargets'>;
  actions: { dispatch(action: SanitizedAction): Promise<void> };
  createStore?(identity: NotificationIdentity): RegistryStore;
  createEngine?(dependencies: ConstructorParameters<typeof NotificationEngine>[0]): EngineLike;
  installRetention?(store: RegistryStore): { stop(): void };
}

export interface OrganizationBinding {
  engine: EngineLike;
  accept(incoming: IncomingDelivery): Promise<AcceptResult>;
}

interface StoreEntry {
  store: RegistryStore;
  retention: { stop(): void };
  users: number;
}

export class DesktopEngineRegistry {
  readonly #options: DesktopEngineRegistryOptions;
  readonly #coordinator: PresentationCoordinator;
  readonly #engines = new Map<string, { key: string; engine: EngineLike }>();
  readonly #stores = new Map<string, StoreEntry>();
  #disposed = false;

  constructor(options: DesktopEngineRegistryOptions) {
    this.#options = options;
    this.#coordinator = new PresentationCoordinator(options.presenter);
  }

  engineFor(organizationId: string, identity: NotificationIdentity): EngineLike {
    if (this.#disposed) throw new Error(REGISTRY_DISPOSED_MESSAGE);
    const key = identityKeyOf(identity);
    const existing = this.#engines.get(organizationId);
    if (existing?.key === key) return existing.engine;
    if (existing) {
      existing.engine.dispose();
      this.#engines.delete(organizationId);
      this.#coordinator.clearOrganization(organizationId);
      this.#dropStoreUse(existing.key);
    }
    const entry = this.#takeStore(key, identity);
    const engine = this.#createEngine(organizationId, entry.store);
    this.#engines.set(organizationId, { key, engine });
    return engine;
  }

  bindingFor(organizationId: string, identity: NotificationIdentity): OrganizationBinding {
    const engine = this.engineFor(organizationId, identity);
    return {
      engine,
      accept: (incoming) =>
        incoming.organizationId === organizationId ? engine.accept(incoming) : Promise.reject(new Error(ORGANIZATION_MISMATCH_MESSAGE)),
    };
  }

  releasePresentation(presentationId: string): void {
    if (this.#disposed) return;
    this.#coordinator.release(presentationId);
    for (const { engine } of this.#engines.values()) engine.releaseClosedPresentation({ id: presentationId });
  }

  async suppressReadAlerts(alertIds: string[]): Promise<void> {
    if (this.#disposed || alertIds.length === 0) return;
    const released = await Promise.all([...this.#engines.values()].map(({ engine }) => engine.suppressReadAlerts(alertIds)));
    for (const id of released.flat()) this.releasePresentation(id);
  }

  async removeEvents(organizationId: string, eventIds: string[]): Promise<void> {
    if (this.#disposed || eventIds.length === 0) return;
    const engine = this.#engines.get(organizationId)?.engine;
    if (!engine) return;
    for (const id of await engine.removeEvents(organizationId, eventIds)) this.releasePresentation(id);
  }

  dispose(): void {
    if (this.#disposed) return;
    this.#disposed = true;
    for (const { engine } of this.#engines.values()) engine.dispose();
    this.#engines.clear();
    for (const entry of this.#stores.values()) {
      entry.retention.stop();
      entry.store.close();
    }
    this.#stores.clear();
    this.#coordinator.dispose();
  }

  #takeStore(key: string, identity: NotificationIdentity): StoreEntry {
    let entry = this.#stores.get(key);
    if (!entry) {
      const store = this.#options.createStore?.(identity) ?? new DesktopNotificationStore({ personId: identity.personId, sessionId: identity.sessionId });
      const retention = (this.#options.installRetention ?? installRetention)(store);
      entry = { store, retention, users: 0 };
      this.#stores.set(key, entry);
    }
    entry.users += 1;
    return entry;
  }

  #dropStoreUse(key: string): void {
    const entry = this.#stores.get(key);
    if (!entry) return;
    entry.users -= 1;
    if (entry.users > 0) return;
    this.#stores.delete(key);
    entry.retention.stop();
    entry.store.close();
  }

  #createEngine(organizationId: string, store: RegistryStore): EngineLike {
    const { settings, clock, scheduler, device, actions } = this.#options;
    const dependencies: ConstructorParameters<typeof NotificationEngine>[0] = {
      store: store.forOrganization(organizationId),
      presenter: this.#coordinator.presenterFor(organizationId),
      clock,
      scheduler,
      device: {
        state: () => {
          const record = settings.read();
          return { ...device(), desktopDnd: record.desktopDnd, previewByOrganization: record.previewByOrganization };
        },
      },
      // The presenter plays the chime, once per toast it shows.
      sound: { play: () => undefined },
      actions: {
        dispatch: (action) =>
          action.target.organizationId === organizationId ? actions.dispatch(action) : Promise.reject(new Error(ORGANIZATION_MISMATCH_MESSAGE)),
      },
    };
    return this.#options.createEngine?.(dependencies) ?? new NotificationEngine(dependencies);
  }
}
