// One organisation's token rotation through the desktop refresh coordinator, as the service
// window's clients and its session keeper run it: under the lease, the stored session is read
// again, refreshed, and written back unless the caller's state moved on meanwhile.
import { awaitRenewalAnswer, unansweredUnlessStored } from '../../app/api/renewal-answer';
import type { StoredSession } from '../../app/session/session-store';
import { assertLeaseHeld, type RefreshRun } from '../refresh/desktop-refresh-coordinator';
import { AuthenticationRequiredError } from './client-errors';

export interface RefreshCoordinatorLike {
  run<Value>(request: RefreshRun<Value>): Promise<Value>;
}

export interface CoordinatedRefresh {
  coordinator: RefreshCoordinatorLike;
  organizationId: string;
  // The session whose refresh token was seen when the refresh was decided.
  observed: StoredSession;
  readSession(): Promise<StoredSession | null>;
  // Used when storage holds no session.
  fallback(): StoredSession | null;
  refresh(refreshToken: string): Promise<StoredSession>;
  writeSession(session: StoredSession): Promise<void>;
  // Ends, at the service, a session that was answered after its person signed out.
  endSession(accessToken: string): Promise<void>;
  // False once the caller's generation changed: nothing is sent for it any more.
  isCurrent(): boolean;
}

// A refresh answers only tokens, expiry and the person's id: the person's other fields stay.
export function withRefreshedTokens(previous: StoredSession, refreshed: StoredSession): StoredSession {
  const samePerson = previous.user !== null && previous.user.id === refreshed.user?.id;
  return {
    ...previous,
    access_token: refreshed.access_token,
    refresh_token: refreshed.refresh_token,
    expires_at: refreshed.expires_at,
    user: samePerson ? previous.user : refreshed.user,
  };
}

export function runCoordinatedRefresh(request: CoordinatedRefresh): Promise<StoredSession> {
  return request.coordinator.run<StoredSession>({
    organizationId: request.organizationId,
    observedRefreshToken: request.observed.refresh_token,
    readLatest: async () => {
      const latest = await request.readSession();
      return latest ? { refreshToken: latest.refresh_token, value: latest } : null;
    },
    rotate: async (lease) => {
      const stored = await request.readSession();
      if (!request.isCurrent()) return request.observed;
      const base = stored ?? request.fallback();
      if (!base?.refresh_token) throw new AuthenticationRequiredError();
      assertLeaseHeld(lease);
      const answered = request.refresh(base.refresh_token);
      return awaitRenewalAnswer(answered, {
        // The token sent is spent now: the session answered is the only one that still works, so
        // it is stored whatever became of the lease or of the wait meanwhile. A newer session
        // stored since is taken instead; after a sign-out the answered session is ended too.
        keep: async (refreshed) => {
          const next = withRefreshedTokens(base, refreshed);
          const current = await request.readSession();
          if (stored !== null && current === null) {
            request.endSession(next.access_token).catch(() => undefined);
            throw new AuthenticationRequiredError();
          }
          if (current !== null && current.refresh_token !== base.refresh_token) return current;
          await request.writeSession(next);
          return next;
        },
        unanswered: async () => {
          const current = await request.readSession();
          return unansweredUnlessStored(current !== null && current.refresh_token !== base.refresh_token ? current : null);
        },
      });
    },
  });
}
