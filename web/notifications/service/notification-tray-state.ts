// The tray picture the shell draws: one entry per organisation with its unread count and
// connection. Values beyond the shell's limits are cut to them, so that one large organisation
// never keeps the tray from updating for all the others.
import type { OrganizationConnectionState } from '../../app/contracts/notifications/window-messages';
import type { HostBridge } from '../../desktop/host-bridge';
import { isValidOrganizationId } from '../organizations/notification-profile';

// The shell's own limits: names and logo addresses count UTF-8 bytes.
export const TRAY_NAME_BYTES = 160;
export const TRAY_ORGANIZATION_UNREAD_MAX = 10_000;
export const TRAY_TOTAL_UNREAD_CAP = 100_000;
export const TRAY_ORGANIZATIONS_MAX = 100;
const LOGO_BYTES = { min: 8, max: 2048 };

export type TrayConnectionState = 'disconnected' | 'connecting' | 'retrying' | 'connected' | 'login-required';

export interface TrayEntry {
  organizationId: string;
  organizationName: string;
  logoUrl: string | null;
  unreadCount: number;
  connectionState: TrayConnectionState;
}

export interface NotificationTrayOrganization extends TrayEntry {
  action: { type: 'switch-organization'; organizationId: string };
}

export interface NotificationTrayState {
  version: 1;
  totalUnread: number;
  activeOrganizationId: string | null;
  organizations: NotificationTrayOrganization[];
}

const utf8 = new TextEncoder();

// Cut at a character boundary, never inside a UTF-8 sequence or a surrogate pair.
export function cutToUtf8Bytes(text: string, limit: number): string {
  if (utf8.encode(text).length <= limit) return text;
  let used = 0;
  let end = 0;
  for (const character of text) {
    const size = utf8.encode(character).length;
    if (used + size > limit) break;
    used += size;
    end += character.length;
  }
  return text.slice(0, end);
}

function trayName(entry: TrayEntry): string {
  const cut = cutToUtf8Bytes(entry.organizationName.trim(), TRAY_NAME_BYTES).trim();
  return cut === '' ? entry.organizationId : cut;
}

function trayLogo(logoUrl: string | null): string | null {
  if (logoUrl === null) return null;
  const size = utf8.encode(logoUrl).length;
  return logoUrl.startsWith('https://') && size >= LOGO_BYTES.min && size <= LOGO_BYTES.max ? logoUrl : null;
}

function trayUnread(count: number): number {
  if (!Number.isFinite(count) || count <= 0) return 0;
  return Math.min(Math.floor(count), TRAY_ORGANIZATION_UNREAD_MAX);
}

export function buildNotificationTrayState(entries: readonly TrayEntry[], activeOrganizationId: string | null): NotificationTrayState {
  const organizations = entries
    .filter((entry) => isValidOrganizationId(entry.organizationId))
    .slice(0, TRAY_ORGANIZATIONS_MAX)
    .map((entry) => ({
      organizationId: entry.organizationId,
      organizationName: trayName(entry),
      logoUrl: trayLogo(entry.logoUrl),
      unreadCount: trayUnread(entry.unreadCount),
      connectionState: entry.connectionState,
      action: { type: 'switch-organization' as const, organizationId: entry.organizationId },
    }));
  const total = organizations.reduce((sum, entry) => sum + entry.unreadCount, 0);
  return {
    version: 1,
    totalUnread: Math.min(total, TRAY_TOTAL_UNREAD_CAP),
    activeOrganizationId: organizations.some((entry) => entry.organizationId === activeOrganizationId) ? activeOrganizationId : null,
    organizations,
  };
}

export function trayConnectionStateOf(entry: OrganizationConnectionState | undefined): TrayConnectionState {
  if (!entry) return 'disconnected';
  return entry.connection === 'login-required' || entry.loginRequired ? 'login-required' : entry.connection;
}

export async function sendNotificationTrayState(host: HostBridge, trayState: NotificationTrayState): Promise<void> {
  await host.invoke('set_notification_tray_state', { trayState });
}
