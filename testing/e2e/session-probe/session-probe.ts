// A page in place of the application, on the service's origin, that boots as the main page does
// and mounts the application's authentication context, so a test can sign in, out and across
// organisations with the real modules while the sign-in pages are built elsewhere. What the
// context holds is drawn into the page; the test reads it there.
import { createElement, useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { bootMainWindow, prepareMainModule } from '../../../web/app/boot/boot.ts';
import {
  activeServerId,
  listServerProfiles,
  parkCurrentSession,
  saveActiveServerProfile,
  setActiveServerId,
} from '../../../web/app/organizations/organization-store.ts';
import { switchOrganization } from '../../../web/app/organizations/switch.ts';
import { discoverRuntimeConfig } from '../../../web/app/runtime/discovery.ts';
import { setDocumentTitle } from '../../../web/app/runtime/document-title.ts';
import { applyTenantConfiguration } from '../../../web/app/runtime/runtime-config.ts';
import { configureApiClientFor } from '../../../web/app/session/api-client-config.ts';
import { useAuth, type AuthContextValue } from '../../../web/app/session/auth-context.ts';
import { readProfile } from '../../../web/app/session/auth-endpoints.ts';
import { AuthProvider } from '../../../web/app/session/AuthProvider.tsx';
import { exchangeProviderCode } from '../../../web/app/session/provider-sign-in.ts';
import { clearStoredSession, readStoredSession } from '../../../web/app/session/session-store.ts';

prepareMainModule();

let auth: AuthContextValue | null = null;
const current = () => {
  if (!auth) throw new Error('the authentication context is not mounted');
  return auth;
};

const failureText = async (work: () => Promise<unknown>) => {
  try {
    await work();
    return null;
  } catch (error) {
    return error instanceof Error ? error.message : String(error);
  }
};

function Probe() {
  auth = useAuth();
  const [error, setError] = useState('');
  useEffect(() => {
    probe.showError = setError;
  }, []);
  const { user, profile, loading } = auth;
  return createElement(
    'dl',
    null,
    createElement('dd', { id: 'state' }, loading ? 'loading' : 'ready'),
    createElement('dd', { id: 'who' }, user?.id ?? 'nobody'),
    createElement('dd', { id: 'name' }, profile?.fullName ?? ''),
    createElement('dd', { id: 'error', role: 'alert' }, error),
  );
}

// The organisation screens' road to another server, in a browser: the current session moves
// aside, the new organisation's configuration is found and applied, and it becomes active.
async function prepareServer(domain: string) {
  const config = await discoverRuntimeConfig(domain);
  if (!config) throw new Error(`no configuration for ${domain}`);
  if (readStoredSession()?.access_token) parkCurrentSession();
  clearStoredSession();
  if (!applyTenantConfiguration(domain, config)) throw new Error('Failed to persist server configuration');
  await setActiveServerId(domain);
  setDocumentTitle(config);
  configureApiClientFor(config);
}

const probe = {
  showError: (_text: string) => undefined as void,
  // Signs in the way a form does: a failure's text is shown on the page.
  async login(userName: string, password: string) {
    probe.showError('');
    const text = await failureText(() => current().login(userName, password));
    probe.showError(text ?? '');
    return text;
  },
  logout: () => current().logout(),
  loginWithProvider: () => failureText(() => current().loginWithGoogle()),
  async finishProviderSignIn() {
    const query = new URLSearchParams(window.location.search);
    return failureText(async () => current().setSession(await exchangeProviderCode(query.get('code') ?? '', query.get('state') ?? '')));
  },
  me: () => readProfile.request(),
  session: () => readStoredSession(),
  prepareServer,
  keepActiveServer: (lastUserId: string) => saveActiveServerProfile({ lastUserId }),
  servers: () => ({ profiles: listServerProfiles(), activeId: activeServerId() }),
  async switchTo(id: string) {
    const target = listServerProfiles().find((profile) => profile.id === id);
    // Stay on this page: the switch's own navigation would leave for the application's routes.
    const result = await switchOrganization(target, { navigate: () => undefined, reload: () => window.location.reload() });
    return { organizationId: result.organizationId, requiresLogin: result.requiresLogin };
  },
};

declare global {
  interface Window {
    sessionProbe?: typeof probe;
  }
}
window.sessionProbe = probe;

void bootMainWindow(() => {
  const root = document.getElementById('root');
  if (root) createRoot(root).render(createElement(AuthProvider, null, createElement(Probe)));
});
