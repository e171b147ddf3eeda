import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PresentationHandle } from '../engine/engine-dependencies';
import { PresentationCoordinator } from './presentation-coordinator';
import { organizationModel, presenterWorld, sentOfType, settle, type PresenterWorld } from './presenter-test-world';

function coordinated(lockState: 'unlocked' | 'locked' = 'unlocked') {
  let coordinator: PresentationCoordinator | null = null;
  const world: PresenterWorld = presenterWorld(lockState, { onPresentationClosed: (id) => coordinator?.release(id) });
  coordinator = new PresentationCoordinator(world.presenter);
  return { world, coordinator };
}

function presentedIds(world: PresenterWorld): string[] {
  return sentOfType(world, 'present').map((message) => message.model.groupKey);
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('at most three ordinary toasts at once', () => {
  it('four toasts from two organisations: three shown, the fourth once one is dismissed or closed', async () => {
    const { world, coordinator } = coordinated();
    const a = coordinator.presenterFor('a.example');
    const b = coordinator.presenterFor('b.example');
    const handles: (PresentationHandle | undefined)[] = [];
    const presenting = [
      a.present(organizationModel('a.example', 1)),
      b.present(organizationModel('b.example', 2)),
      a.present(organizationModel('a.example', 3)),
      b.present(organizationModel('b.example', 4)),
      a.present(organizationModel('a.example', 5)),
    ].map((promise, index) => Promise.resolve(promise).then((handle) => (handles[index] = handle)));
    await settle();
    expect(presentedIds(world)).toEqual(['a.example:1', 'b.example:2', 'a.example:3']);

    await b.dismiss(handles[1]!);
    await settle();
    expect(presentedIds(world).slice(3)).toEqual(['b.example:4']);

    // Closed in the window by the user: the presenter reports it, the coordinator frees its place.
    await world.presenter.handleRendererMessage({ version: 1, type: 'dismiss', presentationId: handles[0]!.id });
    await Promise.all(presenting);
    expect(presentedIds(world).slice(4)).toEqual(['a.example:5']);
  });

  it('shows a ring at once while three ordinary toasts are up', async () => {
    const { world, coordinator } = coordinated();
    const a = coordinator.presenterFor('a.example');
    for (const n of [1, 2, 3]) await a.present(organizationModel('a.example', n));
    const waiting = a.present(organizationModel('a.example', 4));
    const ring = await a.present(organizationModel('a.example', 9, { kind: 'ring', expiresAt: '2026-08-01T14:13:03.879Z' }));
    expect(sentOfType(world, 'present').at(-1)?.presentationId).toBe(ring.id);
    // The ring takes no ordinary place.
    await a.dismiss(ring);
    await settle();
    expect(presentedIds(world)).not.toContain('a.example:4');
    void waiting;
  });

  it('frees the place of a toast whose own present ended in a system notification', async () => {
    const { world, coordinator } = coordinated();
    world.windowAnswersReady = false;
    const a = coordinator.presenterFor('a.example');
    const first = [1, 2, 3].map((n) => a.present(organizationModel('a.example', n)));
    await vi.advanceTimersByTimeAsync(16_000);
    await Promise.all(first);
    world.windowAnswersReady = true;
    await settle();
    const fourth = await a.present(organizationModel('a.example', 4));
    expect(sentOfType(world, 'present').map((message) => message.presentationId)).toEqual([fourth.id]);
    expect(world.native).toHaveLength(3);
  });

  it('admits the waiting toast once the unlock folds a held one away', async () => {
    const { world, coordinator } = coordinated('locked');
    const a = coordinator.presenterFor('a.example');
    const b = coordinator.presenterFor('b.example');
    await a.present(organizationModel('a.example', 1));
    await a.present(organizationModel('a.example', 2));
    await b.present(organizationModel('b.example', 3));
    const waiting = a.present(organizationModel('a.example', 4));
    await world.presenter.setLockState('unlocked');
    await settle();
    const admitted = await waiting;
    const shown = sentOfType(world, 'present');
    expect(shown.map((message) => [message.model.groupKey, message.model.kind])).toEqual([
      ['a.example:1', 'overflow'],
      ['b.example:3', 'overflow'],
      ['a.example:4', 'notification'],
    ]);
    expect(shown.at(-1)?.presentationId).toBe(admitted.id);
  });
});

describe('organisation identity and disposal', () => {
  it('refuses a model of another organisation', async () => {
    const { coordinator } = coordinated();
    const a = coordinator.presenterFor('a.example');
    await expect(a.present(organizationModel('b.example', 1))).rejects.toThrow('Organization mismatch');
    const handle = await a.present(organizationModel('a.example', 1));
    await expect(a.update(handle, organizationModel('b.example', 1))).rejects.toThrow('Organization mismatch');
  });

  it('clearing an organisation fails its waiters, dismisses its toasts and lets the others in', async () => {
    const { world, coordinator } = coordinated();
    const a = coordinator.presenterFor('a.example');
    const b = coordinator.presenterFor('b.example');
    for (const n of [1, 2, 3]) await a.present(organizationModel('a.example', n));
    const aWaiting = a.present(organizationModel('a.example', 4));
    const bWaiting = b.present(organizationModel('b.example', 5));
    coordinator.clearOrganization('a.example');
    await expect(aWaiting).rejects.toThrow('Organization notification identity changed');
    await bWaiting;
    await settle();
    expect(sentOfType(world, 'dismiss')).toHaveLength(3);
    expect(presentedIds(world).at(-1)).toBe('b.example:5');
  });

  it('disposing fails every waiter and new admissions', async () => {
    const { world, coordinator } = coordinated();
    const a = coordinator.presenterFor('a.example');
    for (const n of [1, 2, 3]) await a.present(organizationModel('a.example', n));
    const waiting = a.present(organizationModel('a.example', 4));
    coordinator.dispose();
    coordinator.dispose();
    await expect(waiting).rejects.toThrow('Presentation coordinator disposed');
    await expect(a.present(organizationModel('a.example', 5))).rejects.toThrow('Presentation coordinator disposed');
    await settle();
    expect(sentOfType(world, 'dismiss')).toHaveLength(3);
  });
});
