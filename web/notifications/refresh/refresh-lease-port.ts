// The host's refresh-lease commands: a lease names the one window that may rotate an
// organisation's refresh token for a while.
import type { HostBridge } from '../../desktop/host-bridge';

export interface RefreshLeasePort {
  // True when this owner now holds the lease (new or renewed).
  tryAcquire(organizationId: string, ownerId: string, leaseMs: number): Promise<boolean>;
  release(organizationId: string, ownerId: string): Promise<void>;
}

export function hostRefreshLeasePort(bridge: HostBridge): RefreshLeasePort {
  return {
    async tryAcquire(organizationId, ownerId, leaseMs) {
      const reply = await bridge.invoke('try_acquire_refresh_lease', { organizationId, ownerId, leaseMs });
      if (typeof reply !== 'boolean') throw new Error('invalid refresh lease response');
      return reply;
    },
    async release(organizationId, ownerId) {
      await bridge.invoke('release_refresh_lease', { organizationId, ownerId });
    },
  };
}
