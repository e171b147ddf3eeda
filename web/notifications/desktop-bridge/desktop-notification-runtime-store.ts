// The main window's picture of the hidden service window: the organisations, their connection
// states, and whether the service still answers. Every change replaces the whole snapshot.
import type { ScopedTarget } from '../../app/contracts/notifications/targets';
import {
  IPC_EVENTS,
  type MainToServiceMessage,
  type OrganizationConnectionState,
  type RuntimeProfileSummary,
  type ServiceToMainMessage,
} from '../../app/contracts/notifications/window-messages';
import type { HostBridge } from '../../desktop/host-bridge';
import type { NotificationProfile } from '../organizations/notification-profile';
import { NOTIFICATION_SERVICE_WINDOW } from '../organizations/service-messages';
import { DesktopNotificationSettings, type DesktopNotificationSettingsRecord } from '../service/desktop-notification-settings';

export const SERVICE_WATCHDOG_MS = 15_000;
export const RECONNECT_WAIT_MS = 8000;
export const SERVICE_UNAVAILABLE_MESSAGE = 'Notification Service unavailable';
export const UNKNOWN_BACKGROUND_MESSAGE = 'unknown background Organization';

export type RuntimeProfile = NotificationProfile | RuntimeProfileSummary;

export interface DesktopNotificationRuntimeSnapshot {
  environment: 'desktop' | 'browser';
  hydrated: boolean;
  settings: DesktopNotificationSettings;
  profiles: readonly RuntimeProfile[];
  connections: readonly OrganizationConnectionState[];
  serviceAvailable: boolean | null;
  // The service window's last failed start-up step, until it reports its state again.
  serviceStartUpFailure: { step: string; error: string; retrying: boolean } | null;
}

export interface RuntimeStoreDependencies {
  host: HostBridge | null;
  listProfiles(): Promise<NotificationProfile[]>;
  upsertProfile(profile: NotificationProfile): Promise<void>;
  announceSession(organizationId: string): Promise<void>;
  createSettings?(): DesktopNotificationSettings;
  watchdogMs?: number;
  reconnectWaitMs?: number;
}

type RuntimeState = Extract<ServiceToMainMessage, { type: 'runtime-state' }>;
type StartUpFailure = Extract<ServiceToMainMessage, { type: 'service-start-up-failed' }>;
type OpenAlertsHandler = (target: ScopedTarget) => void;

export class DesktopNotificationRuntimeStore {
  readonly #deps: RuntimeStoreDependencies;
  readonly #subscribers = new Set<() => void>();
  readonly #reconnects = new Map<string, Promise<void>>();
  #snapshot: DesktopNotificationRuntimeSnapshot;
  #watchdog: ReturnType<typeof setTimeout> | null = null;
  #watchdogStarted = false;
  #hydration: Promise<void> | null = null;
  #openAlerts: OpenAlertsHandler | null = null;

  constructor(dependencies: RuntimeStoreDependencies) {
    this.#deps = dependencies;
    const desktop = dependencies.host !== null;
    this.#snapshot = {
      environment: desktop ? 'desktop' : 'browser',
      hydrated: !desktop,
      settings: this.#newSettings(),
      profiles: [],
      connections: [],
      serviceAvailable: null,
      serviceStartUpFailure: null,
    };
  }

  snapshot = (): DesktopNotificationRuntimeSnapshot => this.#snapshot;

  subscribe = (listener: () => void): (() => void) => {
    this.#subscribers.add(listener);
    return () => this.#subscribers.delete(listener);
  };

  hydrate(): Promise<void> {
    if (this.#snapshot.environment !== 'desktop') return Promise.resolve();
    this.#hydration ??= this.#hydrate().finally(() => {
      this.#hydration = null;
    });
    return this.#hydration;
  }

  acceptRuntimeState(message: RuntimeState): void {
    this.#restartWatchdog();
    this.#replace({ profiles: message.profiles, connections: message.connections, serviceAvailable: true, serviceStartUpFailure: null });
  }

  acceptStartUpFailure(message: StartUpFailure): void {
    this.#replace({
      serviceAvailable: false,
      serviceStartUpFailure: { step: message.step, error: message.error, retrying: message.state === 'retrying' },
    });
  }

  async applySettings(record: DesktopNotificationSettingsRecord): Promise<void> {
    if (this.#snapshot.environment !== 'desktop') return;
    const wasHydrated = this.#snapshot.hydrated;
    if (!wasHydrated) await this.hydrate();
    const wanted = new Set(
      wasHydrated
        ? record.backgroundOrganizationIds
        : this.#snapshot.profiles.filter((profile) => profile.backgroundEnabled).map((profile) => profile.organizationId),
    );
    const turnedOn = this.#snapshot.profiles.filter((profile) => wanted.has(profile.organizationId) && !profile.backgroundEnabled);
    if (turnedOn.length > 0) {
      const connections = [...this.#snapshot.connections];
      for (const profile of turnedOn) {
        const index = connections.findIndex((entry) => entry.organizationId === profile.organizationId);
        const unread = index >= 0 ? { ...connections[index]!.unread } : { messages: 0, conversations: 0 };
        const entry: OrganizationConnectionState = { organizationId: profile.organizationId, connection: 'connecting', unread, loginRequired: false };
        if (index >= 0) connections[index] = entry;
        else connections.push(entry);
      }
      this.#replace({ connections });
    }
    const listed = await this.#deps.listProfiles();
    const listedIds = new Set(listed.map((profile) => profile.organizationId));
    if ([...wanted].some((id) => !listedIds.has(id))) throw new Error(UNKNOWN_BACKGROUND_MESSAGE);
    // Off before on keeps the shell under its limit at every step.
    for (const profile of listed) {
      if (profile.backgroundEnabled && !wanted.has(profile.organizationId)) await this.#deps.upsertProfile({ ...profile, backgroundEnabled: false });
    }
    for (const profile of listed) {
      if (!profile.backgroundEnabled && wanted.has(profile.organizationId)) await this.#deps.upsertProfile({ ...profile, backgroundEnabled: true });
    }
    this.#replace({ profiles: listed.map((profile) => ({ ...profile, backgroundEnabled: wanted.has(profile.organizationId) })) });
    await this.post({ version: 1, type: 'profiles-changed' });
  }

  reconnect(organizationId: string): Promise<void> {
    const waiting = this.#reconnects.get(organizationId);
    if (waiting) return waiting;
    const profile = this.#snapshot.profiles.find((candidate) => candidate.organizationId === organizationId);
    const entryOf = () => this.#snapshot.connections.find((candidate) => candidate.organizationId === organizationId);
    const current = entryOf();
    if (!profile?.backgroundEnabled || (current && current.connection !== 'disconnected')) return Promise.resolve();
    const wait = new Promise<void>((resolve, reject) => {
      let settled = false;
      const finish = (error?: Error) => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        unsubscribe();
        this.#reconnects.delete(organizationId);
        if (error) reject(error);
        else resolve();
      };
      // A runtime-state message every few seconds replaces the entries; only a new connection
      // value counts.
      const unsubscribe = this.subscribe(() => {
        const connection = entryOf()?.connection;
        if (connection !== undefined && connection !== 'disconnected') finish();
      });
      const timer = setTimeout(() => finish(new Error(SERVICE_UNAVAILABLE_MESSAGE)), this.#deps.reconnectWaitMs ?? RECONNECT_WAIT_MS);
      this.post({ version: 1, type: 'reconnect-organization', organizationId }).catch(() => finish(new Error(SERVICE_UNAVAILABLE_MESSAGE)));
    });
    this.#reconnects.set(organizationId, wait);
    return wait;
  }

  openOrganizationAlerts(target: ScopedTarget): void {
    this.#openAlerts?.(target);
  }

  setOpenAlertsHandler(handler: OpenAlertsHandler): () => void {
    this.#openAlerts = handler;
    return () => {
      if (this.#openAlerts === handler) this.#openAlerts = null;
    };
  }

  async announceOrganizationSession(organizationId: string): Promise<void> {
    if (this.#snapshot.environment === 'desktop') await this.#deps.announceSession(organizationId);
  }

  async post(message: MainToServiceMessage): Promise<void> {
    const host = this.#deps.host;
    if (!host) return;
    await host.emitTo(NOTIFICATION_SERVICE_WINDOW, IPC_EVENTS.mainToService, message);
  }

  async #hydrate(): Promise<void> {
    const profiles = await this.#deps.listProfiles();
    const settings = this.#newSettings();
    settings.setBackgroundOrganizations(profiles.filter((profile) => profile.backgroundEnabled).map((profile) => profile.organizationId));
    this.#replace({ hydrated: true, settings, profiles });
    if (!this.#watchdogStarted) this.#restartWatchdog();
  }

  #newSettings(): DesktopNotificationSettings {
    return this.#deps.createSettings?.() ?? new DesktopNotificationSettings();
  }

  #restartWatchdog(): void {
    this.#watchdogStarted = true;
    if (this.#watchdog !== null) clearTimeout(this.#watchdog);
    this.#watchdog = setTimeout(() => {
      this.#watchdog = null;
      this.#replace({
        serviceAvailable: false,
        connections: this.#snapshot.connections.map((entry) => ({
          ...entry,
          connection: entry.loginRequired ? 'login-required' : 'disconnected',
        })),
      });
    }, this.#deps.watchdogMs ?? SERVICE_WATCHDOG_MS);
  }

  #replace(change: Partial<DesktopNotificationRuntimeSnapshot>): void {
    this.#snapshot = { ...this.#snapshot, ...change };
    for (const subscriber of [...this.#subscribers]) subscriber();
  }
}
