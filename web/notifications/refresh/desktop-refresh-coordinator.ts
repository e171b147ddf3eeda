// Per organisation, only one window at a time rotates the refresh token: the main window and
// the hidden service window must never send the same refresh token twice. A window that cannot
// get the lease waits until another has stored a newer session and uses that one.
import { hostBridge } from '../../desktop/host-bridge';
import { hostRefreshLeasePort, type RefreshLeasePort } from './refresh-lease-port';

export interface RefreshRun<Value> {
  organizationId: string;
  observedRefreshToken: string;
  readLatest(): Promise<{ refreshToken: string; value: Value } | null> | { refreshToken: string; value: Value } | null;
  rotate(): Promise<Value>;
}

export interface CoordinatorSettings {
  leaseMs: number;
  retryDelayMs: number;
  totalWaitMs: number;
  newOwnerId(): string;
  sleep(ms: number): Promise<void>;
}

export const TIMED_OUT_MESSAGE = 'Timed out waiting for the desktop refresh coordinator';
export const SESSION_DISAPPEARED_MESSAGE = 'Session disappeared during refresh';

const DEFAULT_SETTINGS: CoordinatorSettings = {
  leaseMs: 10_000,
  retryDelayMs: 50,
  totalWaitMs: 12_000,
  newOwnerId: () => crypto.randomUUID(),
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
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
      if (await this.#port.tryAcquire(request.organizationId, ownerId, leaseMs)) {
        return this.#holding(request, ownerId);
      }
      const latest = await request.readLatest();
      if (latest && latest.refreshToken !== request.observedRefreshToken) return latest.value;
      await this.#settings.sleep(retryDelayMs);
    }
    throw new Error(TIMED_OUT_MESSAGE);
  }

  async #holding<Value>(request: RefreshRun<Value>, ownerId: string): Promise<Value> {
    const { organizationId } = request;
    const leaseMs = this.#settings.leaseMs;
    // Renewals are chained so that two never overlap; their answers do not matter.
    let renewal: Promise<unknown> = Promise.resolve();
    const timer = setInterval(() => {
      renewal = renewal.then(() => this.#port.tryAcquire(organizationId, ownerId, leaseMs)).catch(() => undefined);
    }, Math.max(1000, Math.floor(leaseMs / 3)));
    try {
      const latest = await request.readLatest();
      if (!latest) throw new Error(SESSION_DISAPPEARED_MESSAGE);
      if (latest.refreshToken !== request.observedRefreshToken) return latest.value;
      return await request.rotate();
    } finally {
      clearInterval(timer);
      await renewal;
      await this.#port.release(organizationId, ownerId).catch(() => undefined);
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
