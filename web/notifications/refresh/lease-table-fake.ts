// The shell's lease registry in memory, on the page clock, for tests of windows that share it:
// first come holds an unexpired lease, its owner renews it, anyone takes an expired one.
import type { RefreshLeasePort } from './refresh-lease-port';

export interface FakeLeaseTable {
  port: RefreshLeasePort;
  holder(organizationId: string): string | null;
}

export function createFakeLeaseTable(now: () => number = Date.now): FakeLeaseTable {
  const leases = new Map<string, { ownerId: string; expiresAt: number }>();
  return {
    holder(organizationId) {
      const lease = leases.get(organizationId);
      return lease && now() < lease.expiresAt ? lease.ownerId : null;
    },
    port: {
      async tryAcquire(organizationId, ownerId, leaseMs) {
        const lease = leases.get(organizationId);
        if (lease && lease.ownerId !== ownerId && now() < lease.expiresAt) return false;
        leases.set(organizationId, { ownerId, expiresAt: now() + leaseMs });
        return true;
      },
      async release(organizationId, ownerId) {
        if (leases.get(organizationId)?.ownerId === ownerId) leases.delete(organizationId);
      },
    },
  };
}
