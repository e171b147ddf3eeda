import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { testDisplayModel, testPreview } from '../../app/contracts/notifications/notification-fixtures';
import { createNotificationSound } from '../sound/notification-sound';
import { organizationModel, presenterWorld, sentOfType, settle } from './presenter-test-world';
import { systemNotificationContent } from './system-notification';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('presenting while unlocked', () => {
  it('brings the window up at the stored corner, replays after ready and sounds once per toast', async () => {
    const world = presenterWorld('unlocked', { position: () => 'top-right' });
    const handle = await world.presenter.present(organizationModel('a.example', 1));
    expect(world.created).toEqual(['top-right']);
    expect(sentOfType(world, 'present').map((message) => message.presentationId)).toEqual([handle.id]);
    await world.presenter.update(handle, organizationModel('a.example', 1, { count: 2 }));
    await settle();
    expect(sentOfType(world, 'update')[0]?.model.count).toBe(2);
    expect(world.sounded).toHaveLength(1);
    expect(world.created).toHaveLength(1);
  });

  it('refuses a model that breaks the display-model schema and keeps nothing', async () => {
    const world = presenterWorld();
    await expect(world.presenter.present(organizationModel('a.example', 1, { count: 0 }))).rejects.toThrow();
    const handle = await world.presenter.present(organizationModel('a.example', 2));
    await expect(world.presenter.update(handle, organizationModel('a.example', 2, { eventIds: [] }))).rejects.toThrow();
    world.sent.length = 0;
    await world.presenter.handleRendererMessage({ version: 1, type: 'error', code: 'unsupported-model' });
    expect(sentOfType(world, 'present').map((message) => [message.presentationId, message.model.count])).toEqual([[handle.id, 1]]);
  });

  it('makes the window anew and replays everything pending after an error or a failed send', async () => {
    const world = presenterWorld();
    const first = await world.presenter.present(organizationModel('a.example', 1));
    const second = await world.presenter.present(organizationModel('a.example', 2));
    world.sent.length = 0;
    await world.presenter.handleRendererMessage({ version: 1, type: 'error', code: 'render-failed' });
    expect(world.destroyed).toBe(1);
    expect(sentOfType(world, 'present').map((message) => message.presentationId)).toEqual([first.id, second.id]);

    world.failingSends = 1;
    await world.presenter.present(organizationModel('a.example', 3));
    expect(world.diagnostics.map((entry) => entry.code)).toEqual(['renderer-error', 'renderer-send-failed']);
    expect(world.created).toHaveLength(3);
    expect(sentOfType(world, 'present').slice(-3).map((message) => message.presentationId)).toEqual([first.id, second.id, 'p3']);
  });
});

describe('lock holding', () => {
  it.each(['unknown', 'locked'] as const)('holds a toast while the lock state is %s: no window, no sound, no system notification', async (state) => {
    const world = presenterWorld(state);
    await world.presenter.present(organizationModel('a.example', 1));
    await vi.advanceTimersByTimeAsync(20_000);
    expect([world.created, world.sent, world.sounded, world.native]).toEqual([[], [], [], []]);
  });

  it('ignores a ready that arrives while locked', async () => {
    const world = presenterWorld('locked');
    await world.presenter.handleRendererMessage({ version: 1, type: 'ready' });
    const handle = await world.presenter.present(organizationModel('a.example', 1));
    await world.presenter.dismiss(handle);
    expect(world.sent).toEqual([]);
  });

  it('on lock clears the window and closes it; on unlock folds what was held into one summary per organisation', async () => {
    const world = presenterWorld('unlocked');
    const a1 = await world.presenter.present(organizationModel('a.example', 1, { count: 2 }));
    await world.presenter.setLockState('locked');
    expect(sentOfType(world, 'clear')).toHaveLength(1);
    expect(world.destroyed).toBe(1);
    const a2 = await world.presenter.present(organizationModel('a.example', 2, { count: 3 }));
    const b1 = await world.presenter.present(organizationModel('b.example', 3, { kind: 'ring', expiresAt: '2026-08-01T14:13:03.879Z' }));
    world.sent.length = 0;
    await world.presenter.setLockState('unlocked');

    expect(world.closed).toEqual([a2.id]);
    const replayed = sentOfType(world, 'present');
    expect(replayed.map((message) => message.presentationId)).toEqual([a1.id, b1.id]);
    const [a, b] = replayed.map((message) => message.model);
    expect(a).toMatchObject({ kind: 'overflow', count: 5, preview: { level: 'organization-only', organizationName: 'a.example' } });
    expect(a?.actions.map((action) => action.type)).toEqual(['open-target']);
    expect(b).toMatchObject({ kind: 'overflow', count: 1, preview: { level: 'organization-only' } });
    expect(b?.expiresAt).toBeUndefined();
    // a1 sounded when first shown; the held ones sound at unlock.
    expect(world.sounded).toHaveLength(2);
  });

  it('caps a folded count at 10000', async () => {
    const world = presenterWorld('locked');
    await world.presenter.present(organizationModel('a.example', 1, { count: 9999 }));
    await world.presenter.present(organizationModel('a.example', 2, { count: 5 }));
    await world.presenter.setLockState('unlocked');
    expect(sentOfType(world, 'present')[0]?.model.count).toBe(10000);
  });

  it('plays the chime once on unlock however many summaries appear', async () => {
    const play = vi.fn(() => new Promise<void>(() => undefined));
    const chime = createNotificationSound('/chime.mp3', () => ({ paused: true, ended: false, currentTime: 0, play }) as unknown as HTMLAudioElement);
    const world = presenterWorld('locked', { sound: { play: () => chime.play() } });
    for (const organization of ['a.example', 'b.example', 'c.example']) await world.presenter.present(organizationModel(organization, 1));
    await world.presenter.setLockState('unlocked');
    expect(play).toHaveBeenCalledTimes(1);
  });

  it('a lock during a recovery stops it without any fallback', async () => {
    const world = presenterWorld('unlocked');
    world.windowAnswersReady = false;
    const presenting = world.presenter.present(organizationModel('a.example', 1));
    await vi.advanceTimersByTimeAsync(3000);
    await world.presenter.setLockState('locked');
    await vi.advanceTimersByTimeAsync(20_000);
    await presenting;
    expect(world.native).toEqual([]);
    expect(world.created).toHaveLength(1);
  });
});

describe('fallback to system notifications', () => {
  it('after two attempts without ready shows each pending toast once natively, then reports it closed', async () => {
    const world = presenterWorld('unlocked');
    world.windowAnswersReady = false;
    const presenting = world.presenter.present(organizationModel('a.example', 1));
    await vi.advanceTimersByTimeAsync(7999);
    expect(world.created).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(8001);
    const handle = await presenting;
    expect(world.created).toHaveLength(2);
    expect(world.native.map((model) => model.groupKey)).toEqual(['a.example:1']);
    expect(world.diagnostics.map((entry) => entry.details)).toEqual([{ attempt: '1' }, { attempt: '2' }]);
    // Reported only after the present call answered its handle.
    expect(world.closed).toEqual([]);
    await settle();
    expect(world.closed).toEqual([handle.id]);

    const later = world.presenter.present(organizationModel('a.example', 2));
    await vi.advanceTimersByTimeAsync(16_000);
    await later;
    expect(world.created).toHaveLength(4);
    expect(world.native.map((model) => model.groupKey)).toEqual(['a.example:1', 'a.example:2']);
  });

  it('keeps a toast whose system notification failed for the next fallback', async () => {
    const world = presenterWorld('unlocked');
    world.windowAnswersReady = false;
    world.failNative = true;
    const first = world.presenter.present(organizationModel('a.example', 1));
    await vi.advanceTimersByTimeAsync(16_000);
    await first;
    expect(world.diagnostics.at(-1)).toEqual({ code: 'native-fallback-failed', details: { presentationId: 'p1' } });
    world.failNative = false;
    const second = world.presenter.present(organizationModel('a.example', 2));
    await vi.advanceTimersByTimeAsync(16_000);
    await second;
    await settle();
    expect(world.native.map((model) => model.groupKey)).toEqual(['a.example:1', 'a.example:2']);
    expect(world.closed).toEqual(['p1', 'p2']);
  });

  it.each([
    ['sender-and-preview', testPreview({ organizationName: 'Acme', senderName: 'Sara', excerpt: 'Lunch?' }), 'Sara: Lunch?'],
    ['sender-only', { level: 'sender-only', organizationName: 'Acme', senderName: 'Sara' }, 'Sara'],
    ['organization-only', { level: 'organization-only', organizationName: 'Acme' }, 'Acme'],
  ] as const)('a %s toast becomes a system notification titled by the organisation', (_level, preview, body) => {
    expect(systemNotificationContent(testDisplayModel({ organizationName: 'Acme Inc', preview }))).toEqual({ title: 'Acme Inc', body });
  });
});

describe('actions from the toast window', () => {
  it('carries out an action once, dismisses its card and reports it closed', async () => {
    const world = presenterWorld();
    const handle = await world.presenter.present(organizationModel('a.example', 1));
    await world.presenter.handleRendererMessage({ version: 1, type: 'action', presentationId: handle.id, action: 'answer-ring' });
    expect(world.dispatched).toEqual([]);
    await world.presenter.handleRendererMessage({ version: 1, type: 'action', presentationId: handle.id, action: 'open-target' });
    await world.presenter.handleRendererMessage({ version: 1, type: 'action', presentationId: handle.id, action: 'open-target' });
    expect(world.dispatched.map((action) => [action.type, action.target.organizationId])).toEqual([['open-target', 'a.example']]);
    expect(sentOfType(world, 'dismiss').map((message) => message.presentationId)).toEqual([handle.id]);
    expect(world.closed).toEqual([handle.id]);
  });

  it('forgets a card the window closed and leaves it out of the next replay', async () => {
    const world = presenterWorld();
    const first = await world.presenter.present(organizationModel('a.example', 1));
    const second = await world.presenter.present(organizationModel('a.example', 2));
    await world.presenter.handleRendererMessage({ version: 1, type: 'dismiss', presentationId: first.id });
    world.sent.length = 0;
    await world.presenter.handleRendererMessage({ version: 1, type: 'error', code: 'render-failed' });
    expect(world.closed).toEqual([first.id]);
    expect(sentOfType(world, 'present').map((message) => message.presentationId)).toEqual([second.id]);
  });
});

describe('prepare and dispose', () => {
  it('prepare creates the window before the first toast only when unlocked; dispose closes it and stops listening', async () => {
    const locked = presenterWorld('locked');
    await locked.presenter.prepare();
    expect(locked.created).toEqual([]);

    const world = presenterWorld('unlocked');
    await world.presenter.prepare();
    expect(world.created).toEqual(['bottom-right']);
    await world.presenter.dispose();
    await world.presenter.dispose();
    expect(world.destroyed).toBe(1);
    await world.presenter.handleRendererMessage({ version: 1, type: 'error', code: 'render-failed' });
    expect(world.created).toHaveLength(1);
  });
});
