// One tab's presence as the tabs of a session share it through local storage and the broadcast
// channel. Stored and received values are read field by field; anything else is ignored.
import { notificationTargetSchema, type NotificationTarget } from '../../app/contracts/notifications/targets';

// The organisation may be the API address standing in for a missing organisation record, so it
// is only required to be text here.
export interface FocusedTarget {
  organizationId: string;
  target: NotificationTarget;
}

export interface TabLease {
  tabId: string;
  visible: boolean;
  focusedTarget: FocusedTarget | null;
  renewedAt: number;
}

export const LEASE_STALE_MS = 15000;

export function isStale(lease: TabLease, now: number): boolean {
  return now - lease.renewedAt > LEASE_STALE_MS;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function parseFocusedTarget(value: unknown): FocusedTarget | null | undefined {
  if (value === undefined || value === null) return null;
  if (!isRecord(value) || typeof value.organizationId !== 'string') return undefined;
  const target = notificationTargetSchema.safeParse(value.target);
  return target.success ? { organizationId: value.organizationId, target: target.data } : undefined;
}

export function parseTabLease(value: unknown): TabLease | null {
  if (!isRecord(value)) return null;
  const { tabId, visible, renewedAt } = value;
  if (typeof tabId !== 'string' || typeof visible !== 'boolean' || typeof renewedAt !== 'number') return null;
  const focusedTarget = parseFocusedTarget(value.focusedTarget);
  if (focusedTarget === undefined) return null;
  return { tabId, visible, focusedTarget, renewedAt };
}

export function parseJson(text: string | null): unknown {
  if (text === null) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

// Entries count only when they parse and are filed under their own tab id.
export function parsePresence(text: string | null): Map<string, TabLease> {
  const presence = new Map<string, TabLease>();
  const value = parseJson(text);
  if (!isRecord(value)) return presence;
  for (const [key, entry] of Object.entries(value)) {
    const lease = parseTabLease(entry);
    if (lease && lease.tabId === key) presence.set(key, lease);
  }
  return presence;
}

export function newTabId(now: number = Date.now(), random: () => number = Math.random): string {
  return `${now}-${random().toString(36).slice(2)}`;
}
