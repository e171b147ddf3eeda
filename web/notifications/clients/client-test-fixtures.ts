// Shared pieces of the organisation-client tests: a profile, sessions, a stream that only counts,
// and a coordinator over an in-memory lease table.
import type { StoredSession } from '../../app/session/session-store';
import type { NotificationProfile } from '../organizations/notification-profile';
import type { NotificationStreamClientOptions } from '../stream/notification-stream-client';
import { DesktopRefreshCoordinator } from '../refresh/desktop-refresh-coordinator';
import { createFakeLeaseTable } from '../refresh/lease-table-fake';
import type { StreamLike } from './organization-notification-client';

export const profileOf = (organizationId: string, changes: Partial<NotificationProfile> = {}): NotificationProfile => ({
  organizationId,
  title: organizationId,
  apiOrigin: `https://api.${organizationId}`,
  chatApiOrigin: `https://chat.${organizationId}`,
  notificationSocketOrigin: `wss://notify.${organizationId}`,
  logoUrl: null,
  backgroundEnabled: true,
  connectionLabel: organizationId,
  ...changes,
});

// An access token whose claims name the person and the session.
export function accessToken(sub: string, sessionId: string, serial = 1): string {
  const claims = btoa(JSON.stringify({ sub, session_id: sessionId })).replace(/=+$/, '').replace(/\+/g, '-').replace(/\//g, '_');
  return `header.${claims}.signature${serial}`;
}

export function sessionExpiringIn(seconds: number, token = 'access-1', refresh = 'refresh-1'): StoredSession {
  return {
    access_token: token,
    refresh_token: refresh,
    expires_at: Math.floor(Date.now() / 1000) + seconds,
    user: { id: 'u1', full_name: 'Sara Ahmadi', email: 'sara@acme.example', avatar_url: 'https://acme.example/sara.png' },
  };
}

export interface CountingStream extends StreamLike {
  options: NotificationStreamClientOptions;
  starts: number;
  stops: number;
}

export function countingStream(options: NotificationStreamClientOptions): CountingStream {
  const stream: CountingStream = {
    options,
    starts: 0,
    stops: 0,
    async start() {
      stream.starts += 1;
    },
    stop() {
      stream.stops += 1;
    },
  };
  return stream;
}

export function testCoordinator(): DesktopRefreshCoordinator {
  return new DesktopRefreshCoordinator(createFakeLeaseTable().port, { sleep: () => Promise.resolve() });
}
