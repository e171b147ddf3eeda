// Keeps fresh the sessions of signed-in organisations that have no client (their background
// notifications are off), so that they are still valid when the person comes back to them.
import type { StoredSession } from '../../app/session/session-store';
import { AuthenticationRequiredError } from './client-errors';
import { runCoordinatedRefresh, type RefreshCoordinatorLike } from './coordinated-refresh';

export const KEEPER_FIRST_TICK_MS = 15_000;
export const KEEPER_PERIOD_MS = 60_000;
export const KEEPER_MARGIN_MS = 90_000;

export interface KeptOrganization {
  organizationId: string;
  apiOrigin: string;
}

export interface SessionKeeperOptions {
  readSession(organizationId: string): Promise<StoredSession | null> | StoredSession | null;
  writeSession(organizationId: string, session: StoredSession): Promise<void> | void;
  refreshSession(apiOrigin: string, refreshToken: string): Promise<StoredSession>;
  endSession(apiOrigin: string, accessToken: string): Promise<void>;
  coordinator: RefreshCoordinatorLike;
  onAuthenticationRequired(organizationId: string): void;
  now?: () => number;
}

export class NotificationSessionKeeper {
  readonly #options: SessionKeeperOptions;
  readonly #now: () => number;
  #entries: KeptOrganization[] = [];
  #generation = 0;
  #firstTick: ReturnType<typeof setTimeout> | null = null;
  #period: ReturnType<typeof setInterval> | null = null;
  #ticking: Promise<void> | null = null;
  #shutDown = false;

  constructor(options: SessionKeeperOptions) {
    this.#options = options;
    this.#now = options.now ?? Date.now;
  }

  reconcile(entries: readonly KeptOrganization[]): void {
    if (this.#shutDown) return;
    this.#generation += 1;
    this.#entries = entries.map(({ organizationId, apiOrigin }) => ({ organizationId, apiOrigin }));
    if (this.#firstTick !== null || this.#period !== null) return;
    this.#firstTick = setTimeout(() => {
      this.#firstTick = null;
      void this.tick();
      this.#period = setInterval(() => void this.tick(), KEEPER_PERIOD_MS);
    }, KEEPER_FIRST_TICK_MS);
  }

  tick(): Promise<void> {
    if (this.#ticking) return this.#ticking;
    const ticking = this.#tick().finally(() => {
      if (this.#ticking === ticking) this.#ticking = null;
    });
    this.#ticking = ticking;
    return ticking;
  }

  shutdown(): void {
    if (this.#shutDown) return;
    this.#shutDown = true;
    if (this.#firstTick !== null) clearTimeout(this.#firstTick);
    if (this.#period !== null) clearInterval(this.#period);
    this.#firstTick = null;
    this.#period = null;
    this.#entries = [];
    this.#generation += 1;
  }

  async #tick(): Promise<void> {
    const generation = this.#generation;
    const isCurrent = () => !this.#shutDown && generation === this.#generation;
    for (const entry of this.#entries) {
      if (!isCurrent()) return;
      const readSession = async () => (await this.#options.readSession(entry.organizationId)) ?? null;
      let session: StoredSession | null;
      try {
        session = await readSession();
      } catch {
        return;
      }
      if (!session?.refresh_token || !session.expires_at) continue;
      if (this.#now() < session.expires_at * 1000 - KEEPER_MARGIN_MS) continue;
      try {
        await runCoordinatedRefresh({
          coordinator: this.#options.coordinator,
          organizationId: entry.organizationId,
          observed: session,
          readSession,
          fallback: () => session,
          refresh: (refreshToken) => this.#options.refreshSession(entry.apiOrigin, refreshToken),
          writeSession: async (next) => this.#options.writeSession(entry.organizationId, next),
          endSession: (accessToken) => this.#options.endSession(entry.apiOrigin, accessToken),
          isCurrent,
        });
      } catch (error) {
        if (error instanceof AuthenticationRequiredError && isCurrent()) this.#options.onAuthenticationRequired(entry.organizationId);
      }
    }
  }
}
