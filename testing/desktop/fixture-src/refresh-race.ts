// Both start-up windows refresh one organisation's expiring session at once, each
// through the application's own code: the main window through its API client, the service window
// through an organisation client. Runs only when the test hands its settings to the pages.
import { getAccessToken } from '../../../web/app/api/refresh';
import { activeServerId, setActiveServerId, upsertServerProfile } from '../../../web/app/organizations/organization-store';
import type { ServerProfile } from '../../../web/app/organizations/server-profile';
import { configureApiClientFor } from '../../../web/app/session/api-client-config';
import { setSessionOrganizationResolver } from '../../../web/app/session/session-store';
import { NotificationHttpClient, organizationRequestsOver } from '../../../web/notifications/clients/notification-http-client';
import { OrganizationNotificationClient } from '../../../web/notifications/clients/organization-notification-client';
import { toNotificationProfile } from '../../../web/notifications/organizations/profile-mapping';
import { desktopRefreshCoordinator } from '../../../web/notifications/refresh/desktop-refresh-coordinator';
import { readOrganizationSession, writeOrganizationSession } from '../../../web/notifications/refresh/organization-session-slots';

interface RaceSettings {
  origin: string;
  organizationId: string;
  accessToken: string;
  refreshToken: string;
  userId: string;
}

// Each window's mark that it is ready to refresh; both start once both marks are there.
const READY_KEYS = { main: 'qiro-probe:refresh-race-main-ready', service: 'qiro-probe:refresh-race-service-ready' };
const host = window.__QIRO_HOST__!;

const report = (kind: string, data: unknown) => host.invoke('probe_report', { kind, data });
async function until(met: () => boolean, everyMs: number): Promise<void> {
  while (!met()) await new Promise((resolve) => setTimeout(resolve, everyMs));
}

async function digest(text: string): Promise<string> {
  const bytes = new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text)));
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

function serverProfile(race: RaceSettings): ServerProfile {
  const wsOrigin = race.origin.replace(/^https:/, 'wss:');
  return {
    id: race.organizationId,
    domain: race.organizationId,
    appEnvTitle: 'Demo',
    runtimeConfig: {
      apiBaseUrl: race.origin,
      chatApiUrl: race.origin,
      chatWsUrl: wsOrigin,
      appEnvTitle: 'Demo',
      desktopDownloadUrl: `${race.origin}/download`,
    },
  };
}

// The main window records the organisation on the shell, makes it active, stores the session
// (expiring in 30 s) and names the instant.
async function prepareMain(race: RaceSettings): Promise<() => Promise<string | null>> {
  const profile = serverProfile(race);
  setSessionOrganizationResolver(activeServerId);
  await upsertServerProfile(profile);
  await setActiveServerId(race.organizationId);
  writeOrganizationSession(race.organizationId, null, {
    access_token: race.accessToken,
    refresh_token: race.refreshToken,
    expires_at: Math.floor(Date.now() / 1000) + 30,
    user: { id: race.userId, full_name: 'Demo Person' },
  });
  configureApiClientFor(profile.runtimeConfig);
  return getAccessToken;
}

async function prepareService(race: RaceSettings): Promise<() => Promise<string | null>> {
  // The main window stores the organisation and its session first.
  await until(() => localStorage.getItem(READY_KEYS.main) !== null, 20);
  const http = new NotificationHttpClient();
  const client = new OrganizationNotificationClient({
    profile: toNotificationProfile(serverProfile(race)),
    session: readOrganizationSession(race.organizationId, null),
    credentials: {
      readSession: (id) => readOrganizationSession(id, null),
      writeSession: (id, session) => writeOrganizationSession(id, null, session),
    },
    requests: organizationRequestsOver(http),
    coordinator: desktopRefreshCoordinator(),
    accept: async (delivery) => ({ accepted: false, duplicate: false, ackCursor: delivery.cursor }),
    onState: () => undefined,
    // The stream is not part of this race.
    createStream: () => ({ start: async () => undefined, stop: () => undefined }),
  });
  return () => client.getAccessToken();
}

async function race(): Promise<void> {
  const settings = (await host.invoke('probe_settings')) as { refresh?: RaceSettings | null };
  const race = settings.refresh;
  if (!race) return;
  const service = location.pathname.endsWith('/notification-service.html');
  try {
    const refresh = await (service ? prepareService(race) : prepareMain(race));
    localStorage.setItem(service ? READY_KEYS.service : READY_KEYS.main, '1');
    await until(() => Object.values(READY_KEYS).every((key) => localStorage.getItem(key) !== null), 2);
    const startedAt = Date.now();
    const token = await refresh();
    if (!token) throw new Error('no access token');
    const summary = await fetch(`${race.origin}/v1/notifications/me/summary`, { headers: { Authorization: `Bearer ${token}` } });
    await report('refresh-result', { startedAt, tokenDigest: await digest(token), summaryStatus: summary.status });
  } catch (error) {
    await report('refresh-result', { error: String(error) });
  }
}

void race();
