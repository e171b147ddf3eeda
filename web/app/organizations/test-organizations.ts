// For tests: sample organisations, and a desktop host that keeps its profile list and active
// organisation as the real one does (it refuses to activate an organisation it does not list).
import { createFakeHostBridge, type FakeHostBridge } from '../../desktop/host-bridge-fake';
import type { NotificationProfile } from '../../notifications/organizations/notification-profile';
import { fromNotificationProfile } from '../../notifications/organizations/profile-mapping';
import type { ServerProfile } from './server-profile';

export function sampleProfile(name: string, overrides: Partial<NotificationProfile> = {}): NotificationProfile {
  return {
    organizationId: `${name}.example`,
    title: name.charAt(0).toUpperCase() + name.slice(1),
    apiOrigin: `https://api.${name}.example`,
    chatApiOrigin: `https://chat.${name}.example`,
    notificationSocketOrigin: `wss://api.${name}.example`,
    logoUrl: null,
    backgroundEnabled: true,
    connectionLabel: `${name}.example`,
    ...overrides,
  };
}

export const sampleServer = (name: string): ServerProfile => fromNotificationProfile(sampleProfile(name));

export interface DesktopHostState {
  profiles: NotificationProfile[];
  active: string | null;
  sessionsDeleted: string[];
}

export function desktopHost(profiles: NotificationProfile[], active: string | null = null): FakeHostBridge & { state: DesktopHostState } {
  const state: DesktopHostState = { profiles: [...profiles], active, sessionsDeleted: [] };
  const bridge = createFakeHostBridge({
    list_notification_profiles: () => state.profiles,
    read_active_notification_organization: () => state.active,
    set_active_notification_organization: (args) => {
      const id = (args?.organizationId ?? null) as string | null;
      if (id !== null && !state.profiles.some((profile) => profile.organizationId === id)) {
        throw 'organization is not among the notification profiles';
      }
      state.active = id;
      return null;
    },
    upsert_notification_profile: (args) => {
      const profile = args?.profile as NotificationProfile;
      const index = state.profiles.findIndex((entry) => entry.organizationId === profile.organizationId);
      if (index < 0) state.profiles.push(profile);
      else state.profiles[index] = profile;
      return null;
    },
    delete_notification_profile_for_logout: (args) => {
      const id = args?.organizationId as string;
      state.sessionsDeleted.push(id);
      state.profiles = state.profiles.filter((profile) => profile.organizationId !== id);
      if (state.active === id) state.active = null;
      return null;
    },
  });
  return Object.assign(bridge, { state });
}
