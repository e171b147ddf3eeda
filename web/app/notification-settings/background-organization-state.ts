// What one organisation's row in the desktop section shows, and how the background selection
// changes; kept apart from the views so the rules read as a table.
import type { OrganizationConnectionState } from '../contracts/notifications/window-messages';
import { MAX_BACKGROUND_ORGANIZATIONS } from '../../notifications/service/desktop-notification-settings';

export type BackgroundRowStatus = 'disabled' | 'login-required' | 'connecting' | 'connected' | 'disconnected';
export type BackgroundRowAction = 'relogin' | 'reconnect' | null;

export interface BackgroundRowFacts {
  enabled: boolean;
  connection: OrganizationConnectionState | undefined;
  reconnecting: boolean;
}

export function backgroundRowStatus({ enabled, connection, reconnecting }: BackgroundRowFacts): BackgroundRowStatus {
  if (!enabled) return 'disabled';
  if (connection?.loginRequired || connection?.connection === 'login-required') return 'login-required';
  if (reconnecting || connection?.connection === 'connecting') return 'connecting';
  if (connection?.connection === 'connected') return 'connected';
  return 'disconnected';
}

export function backgroundRowAction(status: BackgroundRowStatus, handlers: { canOpenAlerts: boolean; canReconnect: boolean }): BackgroundRowAction {
  if (status === 'login-required') return handlers.canOpenAlerts ? 'relogin' : null;
  if (status === 'disconnected') return handlers.canReconnect ? 'reconnect' : null;
  return null;
}

export function isBackgroundLimitReached(enabledIds: readonly string[]): boolean {
  return enabledIds.length >= MAX_BACKGROUND_ORGANIZATIONS;
}

// The selection after switching one organisation, or null when nothing is to be written: the
// switch already shows that state, or turning it on would pass the limit.
export function nextBackgroundSelection(enabledIds: readonly string[], organizationId: string, on: boolean): string[] | null {
  const present = enabledIds.includes(organizationId);
  if (on === present) return null;
  if (!on) return enabledIds.filter((id) => id !== organizationId);
  return isBackgroundLimitReached(enabledIds) ? null : [...enabledIds, organizationId];
}
