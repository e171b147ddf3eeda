// A stand-in for the desktop host's bridge object, injected into a page before its scripts run,
// so that a browser test can walk the desktop-only screens. It keeps the organisation profiles
// and the active organisation the way the host does (refusing an organisation it does not
// know), in the page's localStorage so they outlive a reload, and records every call.
import type { Page } from 'playwright-core';
import type {} from '../../../web/desktop/host-bridge.ts';

export const HOST_STATE_KEY = 'qiro-test-host:state';

function installHost(stateKey: string): void {
  type Profile = { organizationId: string } & Record<string, unknown>;
  type State = { profiles: Profile[]; active: string | null; autostart: boolean; calls: string[] };
  const read = (): State => {
    const stored = localStorage.getItem(stateKey);
    return stored ? (JSON.parse(stored) as State) : { profiles: [], active: null, autostart: false, calls: [] };
  };
  const write = (state: State) => localStorage.setItem(stateKey, JSON.stringify(state));
  const commands: Record<string, (state: State, args: Record<string, unknown>) => unknown> = {
    list_notification_profiles: (state) => state.profiles,
    read_active_notification_organization: (state) => state.active,
    upsert_notification_profile: (state, args) => {
      const profile = args.profile as Profile;
      state.profiles = [...state.profiles.filter((entry) => entry.organizationId !== profile.organizationId), profile];
      return null;
    },
    set_active_notification_organization: (state, args) => {
      const id = args.organizationId as string | null;
      if (id !== null && !state.profiles.some((entry) => entry.organizationId === id)) throw 'organization is not among the profiles';
      state.active = id;
      return null;
    },
    delete_notification_profile_for_logout: (state, args) => {
      state.profiles = state.profiles.filter((entry) => entry.organizationId !== args.organizationId);
      if (state.active === args.organizationId) state.active = null;
      return null;
    },
    delete_notification_session_for_logout: () => null,
    'plugin:autostart|is_enabled': (state) => state.autostart,
    'plugin:autostart|enable': (state) => ((state.autostart = true), null),
    'plugin:autostart|disable': (state) => ((state.autostart = false), null),
  };
  let listener = 1;
  window.__QIRO_HOST__ = {
    async invoke(command, args = {}) {
      const state = read();
      state.calls.push(command);
      const handler = commands[command];
      try {
        if (!handler) throw `${command} is not available in this build`;
        return handler(state, args);
      } finally {
        write(state);
      }
    },
    listen: async () => listener++,
    unlisten: async () => undefined,
    emit: async () => undefined,
    emitTo: async () => undefined,
  };
}

export async function installDesktopHostStandIn(page: Page): Promise<void> {
  await page.addInitScript(installHost, HOST_STATE_KEY);
}

export async function hostState(page: Page): Promise<{ profiles: { organizationId: string }[]; active: string | null; calls: string[] }> {
  return page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null'), HOST_STATE_KEY);
}
