// Which organisations the notification service window keeps connected (background-enabled, in
// identifier order, at most 20), when an organisation's client is replaced, and how clients are
// started: a few at a time, spread by jitter, each retried a little.
import type { OrganizationConnectionState } from '../../app/contracts/notifications/window-messages';
import type { StoredSession } from '../../app/session/session-store';
import type { NotificationProfile } from '../organizations/notification-profile';
import { AuthenticationRequiredError } from './client-errors';
import { clientIdentityKey } from './session-identity';

export const BACKGROUND_CLIENT_LIMIT = 20;
export const CONCURRENT_STARTS = 3;
export const START_JITTER_MS = 250;
export const START_ATTEMPTS = 3;
export const SHUT_DOWN_MESSAGE = 'Connection manager is shut down';

export interface ProfileBinding {
  profile: NotificationProfile;
  session: StoredSession | null;
}

// What the manager needs of an organisation client.
export interface ManagedClient {
  start(): Promise<void>;
  stop(): void;
  wake(force: boolean): Promise<unknown>;
  updateSession(session: StoredSession | null): void;
  keepSessionFresh(): Promise<void>;
  snapshot(): OrganizationConnectionState;
}

export interface ConnectionManagerOptions<Client extends ManagedClient> {
  createClient(profile: NotificationProfile, session: StoredSession | null): Client;
  random?: () => number;
  sleep?: (ms: number) => Promise<void>;
}

export interface ReconcileResult {
  enabled: string[];
  disabled: string[];
}

const byIdentifier = (a: ProfileBinding, b: ProfileBinding) => {
  const left = a.profile.organizationId;
  const right = b.profile.organizationId;
  return left < right ? -1 : left > right ? 1 : 0;
};

export class NotificationConnectionManager<Client extends ManagedClient = ManagedClient> {
  readonly #createClient: ConnectionManagerOptions<Client>['createClient'];
  readonly #random: () => number;
  readonly #sleep: (ms: number) => Promise<void>;
  // In the order each organisation's client was first added; a replacement keeps its place.
  readonly #clients = new Map<string, { client: Client; key: string }>();
  #generation = 0;
  #shutDown = false;

  constructor(options: ConnectionManagerOptions<Client>) {
    this.#createClient = options.createClient;
    this.#random = options.random ?? Math.random;
    this.#sleep = options.sleep ?? ((ms) => new Promise((resolve) => setTimeout(resolve, ms)));
  }

  async reconcile(bindings: readonly ProfileBinding[]): Promise<ReconcileResult> {
    if (this.#shutDown) throw new Error(SHUT_DOWN_MESSAGE);
    const generation = ++this.#generation;
    const background = bindings.filter((binding) => binding.profile.backgroundEnabled).sort(byIdentifier);
    const enabled = background.slice(0, BACKGROUND_CLIENT_LIMIT);
    const enabledIds = new Set(enabled.map((binding) => binding.profile.organizationId));
    for (const [organizationId, entry] of this.#clients) {
      if (enabledIds.has(organizationId)) continue;
      entry.client.stop();
      this.#clients.delete(organizationId);
    }
    const toStart = enabled.map(({ profile, session }) => {
      const key = clientIdentityKey(profile, session);
      const existing = this.#clients.get(profile.organizationId);
      if (existing?.key === key) {
        existing.client.updateSession(session);
        return existing.client;
      }
      existing?.client.stop();
      const client = this.#createClient(profile, session);
      this.#clients.set(profile.organizationId, { client, key });
      return client;
    });
    await this.#startAll(toStart, () => !this.#shutDown && generation === this.#generation);
    return {
      enabled: enabled.map((binding) => binding.profile.organizationId),
      disabled: background.slice(BACKGROUND_CLIENT_LIMIT).map((binding) => binding.profile.organizationId),
    };
  }

  async wake(organizationId?: string): Promise<void> {
    if (this.#shutDown) return;
    const entries = [...this.#clients.entries()].filter(([id]) => organizationId === undefined || id === organizationId);
    await Promise.allSettled(entries.map(([, { client }]) => client.wake(organizationId === undefined)));
  }

  async keepSessionsFresh(): Promise<void> {
    await Promise.allSettled([...this.#clients.values()].map(({ client }) => client.keepSessionFresh()));
  }

  snapshots(): OrganizationConnectionState[] {
    return [...this.#clients.values()].map(({ client }) => client.snapshot());
  }

  shutdown(): void {
    if (this.#shutDown) return;
    this.#shutDown = true;
    this.#generation += 1;
    for (const { client } of this.#clients.values()) client.stop();
    this.#clients.clear();
  }

  async #startAll(clients: readonly Client[], isCurrent: () => boolean): Promise<void> {
    let next = 0;
    const worker = async () => {
      while (isCurrent() && next < clients.length) {
        const index = next++;
        if (index > 0) {
          await this.#sleep(Math.floor(this.#random() * START_JITTER_MS));
          if (!isCurrent()) return;
        }
        await this.#startWithRetries(clients[index]!, isCurrent);
      }
    };
    await Promise.all(Array.from({ length: Math.min(CONCURRENT_STARTS, clients.length) }, worker));
  }

  async #startWithRetries(client: Client, isCurrent: () => boolean): Promise<void> {
    for (let attempt = 0; attempt < START_ATTEMPTS; attempt++) {
      try {
        await client.start();
        return;
      } catch (error) {
        if (error instanceof AuthenticationRequiredError || attempt === START_ATTEMPTS - 1) return;
        await this.#sleep(Math.floor(this.#random() * Math.min(1000 * 2 ** attempt, 30_000)));
        if (!isCurrent()) return;
      }
    }
  }
}
