// Per organisation, only one window at a time rotates the refresh token: the main window and
// the hidden service window must never send the same refresh token twice. A window that cannot
// get the lease waits until another has stored a newer session and uses that one.
import { RENEWAL_ANSWER_WAIT_MS } from '../../app/api/renewal-answer';
import { hostBridge } from '../../desktop/host-bridge';
import { hostRefreshLeasePort, type RefreshLeasePort } from './refresh-lease-port';

// What a rotation is given: whether the lease is still this window's. A renewal that was refused,
// failed or came back after the lease ran out means another window may rotate now.
export interface HeldRefreshLease {
  isHeld(): boolean;
}

export interface RefreshRun<Value> {
  organizationId: string;
  observedRefreshToken: string;
  readLatest(): Promise<{ refreshToken: string; value: Value } | null> | { refreshToken: string; value: Value } | null;
  // Sends nothing once the lease is no longer held. An answer to a request already sent is
  // stored all the same: the token it sent is spent.
  rotate(lease: HeldRefreshLease): Promise<Value>;
}

export interface CoordinatorSettings {
  leaseMs: number;
  retryDelayMs: number;
  totalWaitMs: number;
  // After a rotation the lease is kept this long, in the background: a session stored by one
  // web process reaches the others' storage later than the release reaches the shell, and a
  // window that took the lease before it saw the new session would send the spent token.
  holdAfterRotationMs: number;
  newOwnerId(): string;
  sleep(ms: number): Promise<void>;
  now(): number;
}

export const TIMED_OUT_MESSAGE = 'Timed out waiting for the desktop refresh coordinator';
export const SESSION_DISAPPEARED_MESSAGE = 'Session disappeared during refresh';
export const LEASE_LOST_MESSAGE = 'The desktop refresh lease was lost during refresh';

export class RefreshLeaseLostError extends Error {
  override name = 'RefreshLeaseLostError';

  constructor() {
    super(LEASE_LOST_MESSAGE);
  }
}

// For rotations: fails when the lease is gone, before a request is sent.
export function assertLeaseHeld(lease: HeldRefreshLease): void {
  if (!lease.isHeld()) throw new RefreshLeaseLostError();
}

const DEFAULT_SETTINGS: CoordinatorSettings = {
  leaseMs: 10_000,
  retryDelayMs: 50,
  // The holder may wait this long for its rotation's answer before it releases the lease.
  totalWaitMs: RENEWAL_ANSWER_WAIT_MS + 5_000,
  holdAfterRotationMs: 1000,
  newOwnerId: () => crypto.randomUUID(),
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  now: () => Date.now(),
};

export class DesktopRefreshCoordinator {
  readonly #port: RefreshLeasePort;
  readonly #settings: CoordinatorSettings;

  constructor(port: RefreshLeasePort, settings: Partial<CoordinatorSettings> = {}) {
    this.#port = port;
    this.#settings = { ...DEFAULT_SETTINGS, ...settings };
  }

  async run<Value>(request: RefreshRun<Value>): Promise<Value> {
    const { leaseMs, retryDelayMs, totalWaitMs } = this.#settings;
    const ownerId = this.#settings.newOwnerId();
    const attempts = Math.max(1, Math.ceil(totalWaitMs / retryDelayMs));
    for (let attempt = 0; attempt < attempts; attempt++) {
      const askedAt = this.#settings.now();
      if (await this.#port.tryAcquire(request.organizationId, ownerId, leaseMs)) {
        return this.#holding(request, ownerId, askedAt + leaseMs);
      }
      const latest = await request.readLatest();
      if (latest && latest.refreshToken !== request.observedRefreshToken) return latest.value;
      await this.#settings.sleep(retryDelayMs);
    }
    throw new Error(TIMED_OUT_MESSAGE);
  }

  async #holding<Value>(request: RefreshRun<Value>, ownerId: string, firstExpiry: number): Promise<Value> {
    const { organizationId } = request;
    const { leaseMs, now } = this.#settings;
    // The lease counts from when each acquire was asked, so a slow answer never stretches it.
    let validUntil = firstExpiry;
    let lost = false;
    const lease: HeldRefreshLease = { isHeld: () => !lost && now() < validUntil };
    const renew = async () => {
      if (lost) return;
      const askedAt = now();
      try {
        const renewed = await this.#port.tryAcquire(organizationId, ownerId, leaseMs);
        if (renewed && now() < validUntil) validUntil = askedAt + leaseMs;
        else lost = true;
      } catch {
        lost = true;
      }
    };
    // Renewals are chained so that two never overlap.
    let renewal: Promise<void> = Promise.resolve();
    const timer = setInterval(() => {
      renewal = renewal.then(renew);
    }, Math.max(1000, Math.floor(leaseMs / 3)));
    let rotated = false;
    try {
      const latest = await request.readLatest();
      if (!latest) throw new Error(SESSION_DISAPPEARED_MESSAGE);
      if (latest.refreshToken !== request.observedRefreshToken) return latest.value;
      assertLeaseHeld(lease);
      const value = await request.rotate(lease);
      rotated = true;
      return value;
    } finally {
      clearInterval(timer);
      await renewal;
      const release = () => this.#port.release(organizationId, ownerId).catch(() => undefined);
      if (rotated) void this.#settings.sleep(this.#settings.holdAfterRotationMs).then(release);
      else await release();
    }
  }
}

let shared: DesktopRefreshCoordinator | null = null;

export function desktopRefreshCoordinator(): DesktopRefreshCoordinator {
  const bridge = hostBridge();
  if (!bridge) throw new Error('The desktop host is not available');
  shared ??= new DesktopRefreshCoordinator(hostRefreshLeasePort(bridge));
  return shared;
}
