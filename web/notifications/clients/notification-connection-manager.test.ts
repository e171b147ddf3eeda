import { describe, expect, it, vi } from 'vitest';
import type { OrganizationConnectionState } from '../../app/contracts/notifications/window-messages';
import type { StoredSession } from '../../app/session/session-store';
import type { NotificationProfile } from '../organizations/notification-profile';
import { accessToken, profileOf } from './client-test-fixtures';
import { AuthenticationRequiredError } from './client-errors';
import { NotificationConnectionManager, SHUT_DOWN_MESSAGE, type ManagedClient, type ProfileBinding } from './notification-connection-manager';

interface FakeClient extends ManagedClient {
  id: string;
  profile: NotificationProfile;
  sessions: (StoredSession | null)[];
  startCalls: number;
  stopped: boolean;
}

// Starts take a turn of the timer each; failures are scripted per organisation.
function harness(failures: Record<string, unknown[]> = {}) {
  const created: FakeClient[] = [];
  let inFlight = 0;
  let mostInFlight = 0;
  const manager = new NotificationConnectionManager<FakeClient>({
    random: () => 0.5,
    sleep: () => Promise.resolve(),
    createClient(profile, session) {
      const id = profile.organizationId;
      const client: FakeClient = {
        id,
        profile,
        sessions: [session],
        startCalls: 0,
        stopped: false,
        async start() {
          client.startCalls += 1;
          inFlight += 1;
          mostInFlight = Math.max(mostInFlight, inFlight);
          await new Promise((resolve) => setTimeout(resolve, 1));
          inFlight -= 1;
          const failure = failures[id]?.shift();
          if (failure) throw failure;
        },
        stop() {
          client.stopped = true;
        },
        wake: vi.fn(async () => undefined),
        updateSession(next) {
          client.sessions.push(next);
        },
        keepSessionFresh: async () => undefined,
        snapshot: () => ({ organizationId: id }) as OrganizationConnectionState,
      };
      created.push(client);
      return client;
    },
  });
  return { manager, created, mostInFlight: () => mostInFlight };
}

const session = (sub: string, sessionId: string, serial = 1): StoredSession => ({
  access_token: accessToken(sub, sessionId, serial),
  refresh_token: `r${serial}`,
  expires_at: 1,
  user: { id: sub },
});
const bind = (profile: NotificationProfile, boundSession: StoredSession | null = null): ProfileBinding => ({ profile, session: boundSession });

describe('NotificationConnectionManager', () => {
  it('connects the first 20 background organisations by identifier, starting at most 3 at once', async () => {
    const { manager, created, mostInFlight } = harness();
    const ids = Array.from({ length: 23 }, (_, index) => `a${String(index + 1).padStart(2, '0')}`);
    const bindings = [...ids].reverse().map((id) => bind(profileOf(id)));
    bindings.push(bind(profileOf('a00', { backgroundEnabled: false })));
    const result = await manager.reconcile(bindings);
    expect(result).toEqual({ enabled: ids.slice(0, 20), disabled: ['a21', 'a22', 'a23'] });
    expect(created.map((client) => client.id)).toEqual(ids.slice(0, 20));
    expect(created.every((client) => client.startCalls === 1)).toBe(true);
    expect(mostInFlight()).toBe(3);
    expect(manager.snapshots().map((snapshot) => snapshot.organizationId)).toEqual(ids.slice(0, 20));
  });

  it.each<[string, 'kept' | 'replaced' | 'removed', (profile: NotificationProfile) => ProfileBinding]>([
    ['a new title', 'kept', (profile) => bind({ ...profile, title: 'Renamed' }, session('u1', 's1'))],
    ['a refreshed token of the same person and session', 'kept', (profile) => bind(profile, session('u1', 's1', 2))],
    ['another chat API origin', 'replaced', (profile) => bind({ ...profile, chatApiOrigin: 'https://chat2.acme.example' }, session('u1', 's1'))],
    ['a session of another session id', 'replaced', (profile) => bind(profile, session('u1', 's2'))],
    ['signing out', 'replaced', (profile) => bind(profile, null)],
    ['background notifications turned off', 'removed', (profile) => bind({ ...profile, backgroundEnabled: false }, session('u1', 's1'))],
  ])('%s: the client is %s', async (_name, outcome, change) => {
    const { manager, created } = harness();
    const profile = profileOf('acme.example');
    await manager.reconcile([bind(profileOf('zeta.example')), bind(profile, session('u1', 's1'))]);
    const [first] = created.filter((client) => client.id === 'acme.example');
    const next = change(profile);
    await manager.reconcile([bind(profileOf('zeta.example')), next]);
    const current = created.filter((client) => client.id === 'acme.example');
    expect(first!.stopped).toBe(outcome !== 'kept');
    expect(current).toHaveLength(outcome === 'replaced' ? 2 : 1);
    if (outcome === 'kept') expect(first!.sessions.at(-1)).toBe(next.session);
    const order = manager.snapshots().map((snapshot) => snapshot.organizationId);
    // A replacement keeps the place of the client it replaces.
    expect(order).toEqual(outcome === 'removed' ? ['zeta.example'] : ['acme.example', 'zeta.example']);
  });

  it('retries a failed start twice, but not one that needs a sign-in', async () => {
    const { manager, created } = harness({
      'flaky.example': [new Error('offline'), new Error('offline'), new Error('offline'), new Error('offline')],
      'signed-out.example': [new AuthenticationRequiredError()],
    });
    await manager.reconcile([bind(profileOf('flaky.example')), bind(profileOf('signed-out.example'))]);
    expect(Object.fromEntries(created.map((client) => [client.id, client.startCalls]))).toEqual({ 'flaky.example': 3, 'signed-out.example': 1 });
  });

  it('wakes one organisation gently, all of them forcefully, and refuses to reconcile once shut down', async () => {
    const { manager, created } = harness();
    await manager.reconcile([bind(profileOf('a.example')), bind(profileOf('b.example'))]);
    await manager.wake('b.example');
    await manager.wake();
    expect(created.map((client) => (client.wake as ReturnType<typeof vi.fn>).mock.calls)).toEqual([[[true]], [[false], [true]]]);
    manager.shutdown();
    expect(created.every((client) => client.stopped)).toBe(true);
    await expect(manager.reconcile([])).rejects.toThrow(SHUT_DOWN_MESSAGE);
  });
});
