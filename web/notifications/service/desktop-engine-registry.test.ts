// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import type { SanitizedAction } from '../../app/contracts/notifications/actions';
import type { NotificationEventStore } from '../store/notification-record';
import type { IncomingDelivery } from '../stream/incoming-delivery';
import { DesktopEngineRegistry, ORGANIZATION_MISMATCH_MESSAGE, REGISTRY_DISPOSED_MESSAGE, type EngineLike, type RegistryStore } from './desktop-engine-registry';
import { DesktopNotificationSettings } from './desktop-notification-settings';

type EngineDependencies = Parameters<NonNullable<ConstructorParameters<typeof DesktopEngineRegistry>[0]['createEngine']>>[0];

function harness() {
  const stores: (RegistryStore & { identity: string; closed: boolean; pruned: number })[] = [];
  const engines: (EngineLike & { dependencies: EngineDependencies; disposed: boolean; released: string[] })[] = [];
  const dispatched: SanitizedAction[] = [];
  const presenter = { present: vi.fn(async () => ({ id: 'p' })), update: vi.fn(), dismiss: vi.fn() };
  const registry = new DesktopEngineRegistry({
    presenter,
    settings: new DesktopNotificationSettings(null),
    clock: { now: () => '2026-12-16T08:00:00.000Z' },
    scheduler: { schedule: () => ({ cancel: () => undefined }) },
    device: () => ({ locked: false, focusedTargets: [] }),
    actions: { dispatch: async (action) => void dispatched.push(action) },
    createStore(identity) {
      const store = {
        identity: `${identity.personId}/${identity.sessionId}`,
        closed: false,
        pruned: 0,
        forOrganization: () => ({}) as NotificationEventStore,
        prune: async () => void (store.pruned += 1),
        close: () => void (store.closed = true),
      };
      stores.push(store);
      return store;
    },
    installRetention: (store) => {
      void store.prune('2026-12-09T08:00:00.000Z');
      return { stop: () => undefined };
    },
    createEngine(dependencies) {
      const engine = {
        dependencies,
        disposed: false,
        released: [] as string[],
        accept: async (incoming: IncomingDelivery) => ({ accepted: true, duplicate: false, ackCursor: incoming.cursor }),
        suppressReadAlerts: async () => ['shown-1'],
        removeEvents: async () => ['shown-2'],
        releaseClosedPresentation: (handle: { id: string }) => void engine.released.push(handle.id),
        dispose: () => void (engine.disposed = true),
      };
      engines.push(engine);
      return engine;
    },
  });
  return { registry, stores, engines, dispatched };
}

const alice = { personId: 'alice', sessionId: 's1' };

describe('DesktopEngineRegistry', () => {
  it('shares one pruned store between the engines of one identity and keeps an engine while the identity holds', () => {
    const { registry, stores, engines } = harness();
    const first = registry.engineFor('a.test', alice);
    registry.engineFor('b.test', alice);
    expect(registry.engineFor('a.test', { ...alice })).toBe(first);
    expect(stores).toHaveLength(1);
    expect(stores[0]!.pruned).toBe(1);
    expect(engines).toHaveLength(2);
  });

  it('gives a changed identity a new engine and closes the old store once unused', () => {
    const { registry, stores, engines } = harness();
    registry.engineFor('a.test', alice);
    registry.engineFor('a.test', { personId: 'bob', sessionId: 's2' });
    expect(engines[0]!.disposed).toBe(true);
    expect(stores.map((store) => [store.identity, store.closed])).toEqual([
      ['alice/s1', true],
      ['bob/s2', false],
    ]);
  });

  it('refuses deliveries and actions of another organisation', async () => {
    const { registry, engines, dispatched } = harness();
    const binding = registry.bindingFor('a.test', alice);
    const delivery = { organizationId: 'b.test', cursor: '1' } as IncomingDelivery;
    await expect(binding.accept(delivery)).rejects.toThrow(ORGANIZATION_MISMATCH_MESSAGE);
    const own: SanitizedAction = { type: 'open-target', target: { organizationId: 'a.test', target: { type: 'alert-list' } } };
    const other: SanitizedAction = { type: 'open-target', target: { organizationId: 'b.test', target: { type: 'alert-list' } } };
    await engines[0]!.dependencies.actions.dispatch(own);
    await expect(Promise.resolve(engines[0]!.dependencies.actions.dispatch(other))).rejects.toThrow(ORGANIZATION_MISMATCH_MESSAGE);
    expect(dispatched).toEqual([own]);
  });

  it('releases what an engine gives back to every engine', async () => {
    const { registry, engines } = harness();
    registry.engineFor('a.test', alice);
    registry.engineFor('b.test', alice);
    await registry.suppressReadAlerts(['x']);
    await registry.removeEvents('a.test', ['y']);
    await registry.removeEvents('a.test', []);
    expect(engines.map((engine) => engine.released)).toEqual([
      ['shown-1', 'shown-1', 'shown-2'],
      ['shown-1', 'shown-1', 'shown-2'],
    ]);
  });

  it('reads do-not-disturb and preview levels from the settings at every state', () => {
    const storage = new Map<string, string>();
    const settings = new DesktopNotificationSettings({ getItem: (key) => storage.get(key) ?? null, setItem: (key, value) => void storage.set(key, value) });
    const { engines } = harness();
    const registry = new DesktopEngineRegistry({
      presenter: { present: async () => ({ id: 'p' }), update: () => undefined, dismiss: () => undefined },
      settings,
      clock: { now: () => '' },
      scheduler: { schedule: () => ({ cancel: () => undefined }) },
      device: () => ({ locked: false, focusedTargets: [] }),
      actions: { dispatch: async () => undefined },
      createStore: () => ({ forOrganization: () => ({}) as NotificationEventStore, prune: async () => undefined, close: () => undefined }),
      installRetention: () => ({ stop: () => undefined }),
      createEngine: (dependencies) => {
        engines.push({ dependencies } as never);
        return { dispose: () => undefined } as EngineLike;
      },
    });
    registry.engineFor('a.test', alice);
    const state = () => engines.at(-1)!.dependencies.device.state();
    expect(state()).toMatchObject({ desktopDnd: { enabled: false } });
    settings.setDesktopDnd({ enabled: true, until: null });
    settings.setPreview('a.test', 'sender-only', 'sender-only');
    expect(state()).toMatchObject({ desktopDnd: { enabled: true, until: null }, previewByOrganization: { 'a.test': 'sender-only' } });
  });

  it('closes everything once and refuses new engines after dispose', () => {
    const { registry, stores, engines } = harness();
    registry.engineFor('a.test', alice);
    registry.dispose();
    registry.dispose();
    expect(engines[0]!.disposed).toBe(true);
    expect(stores[0]!.closed).toBe(true);
    expect(() => registry.engineFor('a.test', alice)).toThrow(REGISTRY_DISPOSED_MESSAGE);
  });
});
