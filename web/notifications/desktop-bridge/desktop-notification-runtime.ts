// The page's one runtime store and the hook through which views (the desktop notification
// settings) read it and ask for changes.
import { useSyncExternalStore } from 'react';
import type { ScopedTarget } from '../../app/contracts/notifications/targets';
import { organizationVault } from '../../app/organizations/organization-store';
import { hostBridge } from '../../desktop/host-bridge';
import { announceOrganizationProfilesChanged } from '../organizations/service-messages';
import type { DesktopNotificationSettingsRecord } from '../service/desktop-notification-settings';
import { DesktopNotificationRuntimeStore, type DesktopNotificationRuntimeSnapshot } from './desktop-notification-runtime-store';

let shared: DesktopNotificationRuntimeStore | null = null;

export function desktopNotificationRuntime(): DesktopNotificationRuntimeStore {
  shared ??= new DesktopNotificationRuntimeStore({
    host: hostBridge() ?? null,
    listProfiles: () => organizationVault().listProfiles(),
    upsertProfile: (profile) => organizationVault().upsertProfile(profile),
    announceSession: announceOrganizationProfilesChanged,
  });
  return shared;
}

export interface DesktopNotificationRuntimeView extends DesktopNotificationRuntimeSnapshot {
  // Failures reach no one: the next runtime-state message replaces the optimistic entries.
  onSettingsChange(record: DesktopNotificationSettingsRecord): void;
  onOpenAlerts(target: ScopedTarget): void;
  // Rejects with "Notification Service unavailable" when the service does not answer in time.
  onReconnect(organizationId: string): Promise<void>;
}

export function useDesktopNotificationRuntime(): DesktopNotificationRuntimeView {
  const store = desktopNotificationRuntime();
  const snapshot = useSyncExternalStore(store.subscribe, store.snapshot, store.snapshot);
  return {
    ...snapshot,
    onSettingsChange: (record) => void store.applySettings(record).catch(() => undefined),
    onOpenAlerts: (target) => store.openOrganizationAlerts(target),
    onReconnect: (organizationId) => store.reconnect(organizationId),
  };
}

export const hydrateDesktopNotificationRuntime = () => desktopNotificationRuntime().hydrate();
export const announceOrganizationSession = (organizationId: string) => desktopNotificationRuntime().announceOrganizationSession(organizationId);
