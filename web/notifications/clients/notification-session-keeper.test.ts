import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { StoredSession } from '../../app/session/session-store';
import { readOrganizationSession, writeOrganizationSession } from '../refresh/organization-session-slots';
import { sessionExpiringIn, testCoordinator } from './client-test-fixtures';
import { AuthenticationRequiredError } from './client-errors';
import { NotificationSessionKeeper } from './notification-session-keeper';

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});
afterEach(() => vi.useRealTimers());

function keeper(refresh: (apiOrigin: string, refreshToken: string) => Promise<StoredSession>) {
  const loginRequired: string[] = [];
  const refreshSession = vi.fn(refresh);
  const kept = new NotificationSessionKeeper({
    readSession: (id) => readOrganizationSession(id, null),
    writeSession: (id, session) => writeOrganizationSession(id, null, session),
    refreshSession,
    endSession: async () => undefined,
    coordinator: testCoordinator(),
    onAuthenticationRequired: (id) => loginRequired.push(id),
  });
  return { kept, refreshSession, loginRequired };
}

const entry = (organizationId: string) => ({ organizationId, apiOrigin: `https://api.${organizationId}` });

describe('NotificationSessionKeeper', () => {
  it('refreshes, 15 s after its first reconcile, only a session expiring within 90 s', async () => {
    writeOrganizationSession('no-expiry.example', null, { ...sessionExpiringIn(0), expires_at: 0 });
    writeOrganizationSession('later.example', null, sessionExpiringIn(120 + 15));
    writeOrganizationSession('soon.example', null, sessionExpiringIn(80 + 15));
    const { kept, refreshSession } = keeper(async () => sessionExpiringIn(900, 'fresh', 'fresh-refresh'));
    kept.reconcile([entry('no-expiry.example'), entry('later.example'), entry('soon.example')]);
    await vi.advanceTimersByTimeAsync(14_999);
    expect(refreshSession).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(refreshSession.mock.calls).toEqual([['https://api.soon.example', 'refresh-1']]);
    expect(readOrganizationSession('soon.example', null)).toMatchObject({ access_token: 'fresh', user: { full_name: 'Sara Ahmadi' } });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(refreshSession).toHaveBeenCalledTimes(2);
    kept.shutdown();
  });

  it('reports a refused refresh as a needed sign-in and swallows other failures', async () => {
    writeOrganizationSession('refused.example', null, sessionExpiringIn(10));
    writeOrganizationSession('offline.example', null, sessionExpiringIn(10));
    const { kept, loginRequired } = keeper(async (apiOrigin) => {
      throw apiOrigin.includes('refused') ? new AuthenticationRequiredError() : new Error('offline');
    });
    kept.reconcile([entry('offline.example'), entry('refused.example')]);
    await expect(kept.tick()).resolves.toBeUndefined();
    expect(loginRequired).toEqual(['refused.example']);
    kept.shutdown();
  });
});
