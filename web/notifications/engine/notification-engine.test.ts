// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NotificationDelivery } from '../../app/contracts/notifications/deliveries';
import {
  TEST_ORGANIZATION_ID as ORG,
  chatTarget,
  testDelivery,
  testPreview,
  testUuid,
} from '../../app/contracts/notifications/notification-fixtures';
import { NotificationEngineDisposedError } from './engine-errors';
import { NOW, engineHarness, settle } from './engine-test-harness';

// Expected failures are written to the console; keep them out of the test output.
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
});

const RING_END = '2026-08-01T14:13:10.000Z';
const ring = (n: number, overrides: Partial<NotificationDelivery> = {}) =>
  testDelivery(n, {
    kind: 'chat.call.rang',
    expiresAt: RING_END,
    target: { type: 'call-room', roomId: testUuid(500 + n) },
    actions: [
      { type: 'answer-ring', target: { type: 'call-room', roomId: testUuid(500 + n) }, eventId: testUuid(n) },
      { type: 'decline-ring', target: { type: 'call-room', roomId: testUuid(500 + n) }, eventId: testUuid(n) },
    ],
    ...overrides,
  } as never);
const toConversation = (n: number, conversation: number, overrides: Parameters<typeof testDelivery>[1] = {}) =>
  testDelivery(n, { target: chatTarget(conversation), actions: [{ type: 'open-target', target: chatTarget(conversation) }], ...overrides });

describe('accept', () => {
  it('answers a repeated stored delivery as a duplicate with the same cursor, and shows it once', async () => {
    const h = engineHarness();
    expect(await h.deliver(testDelivery(1))).toEqual({ accepted: true, duplicate: false, ackCursor: '1' });
    expect(await h.engine.accept({ organizationId: ORG, cursor: '9', event: testDelivery(1), presentation: 'live' })).toEqual({
      accepted: false,
      duplicate: true,
      ackCursor: '9',
    });
    await settle();
    expect(h.presenter.calls.filter((c) => c.op === 'present')).toHaveLength(1);
  });

  it('fails with the store and queues nothing', async () => {
    const h = engineHarness();
    h.store.failNext = 'accept';
    await expect(h.deliver(testDelivery(1))).rejects.toThrow('accept failed');
    await settle();
    expect(h.presenter.calls).toEqual([]);
  });

  it('filters online-only repeats among the last 4096 keys without touching the store', async () => {
    const h = engineHarness();
    const online = (n: number) => h.deliver(testDelivery(n), { delivery: 'online-only' });
    expect(await online(1)).toMatchObject({ accepted: true, duplicate: false });
    expect(await online(1)).toMatchObject({ accepted: false, duplicate: true });
    for (let n = 2; n <= 4096; n += 1) await online(n);
    expect(await online(1)).toMatchObject({ duplicate: true });
    await online(4097);
    expect(await online(2)).toMatchObject({ duplicate: true });
    // Key 1 was the oldest when the 4097th distinct key arrived.
    expect(await online(1)).toMatchObject({ accepted: true, duplicate: false });
    expect(h.store.calls).toEqual([]);
  });

  it('shows an online-only delivery without marking anything', async () => {
    const h = engineHarness();
    await h.deliver(testDelivery(1), { delivery: 'online-only' });
    await settle();
    expect(h.presenter.models()).toHaveLength(1);
    expect(h.store.calls).toEqual([]);
  });

  it.each([
    ['a silent delivery', testDelivery(1), 'silent', 'displayed', 0],
    ['a live delivery older than 60 s', testDelivery(1, { occurredAt: '2026-08-01T14:11:39.999Z' }), 'live', 'displayed', 0],
    ['a live delivery exactly 60 s old', testDelivery(1, { occurredAt: '2026-08-01T14:11:40.000Z' }), 'live', 'displayed', 1],
    ['a live delivery stamped in the future', testDelivery(1, { occurredAt: '2026-08-01T15:00:00.000Z' }), 'live', 'displayed', 1],
    ['an expired ring', ring(1, { expiresAt: NOW } as never), 'live', 'displayed', 0],
    ['a live ring of any age', ring(1, { occurredAt: '2026-08-01T10:00:00.000Z' }), 'live', 'active-ring', 1],
    ['a silent ring', ring(1), 'silent', 'displayed', 0],
  ] as const)('stores %s as %s with %i toasts', async (_label, event, presentation, state, toasts) => {
    const h = engineHarness();
    await h.deliver(event, { presentation });
    await settle();
    expect(h.store.state(event.eventId)?.state).toBe(state);
    expect(h.presenter.models()).toHaveLength(toasts);
  });
});

describe('decision', () => {
  it.each([
    ['locked', { locked: true }, 0],
    ['do-not-disturb without end', { desktopDnd: { enabled: true, until: null } }, 0],
    ['do-not-disturb until later', { desktopDnd: { enabled: true, until: '2026-08-01T15:00:00.000Z' } }, 0],
    ['do-not-disturb that has ended', { desktopDnd: { enabled: true, until: '2026-08-01T14:00:00.000Z' } }, 2],
    ['do-not-disturb switched off', { desktopDnd: { enabled: false, until: null } }, 2],
    ['the first target in focus', { focusedTargets: [{ organizationId: ORG, target: chatTarget(1) }] }, 1],
    ['the same target focused in another organisation', { focusedTargets: [{ organizationId: 'other.example', target: chatTarget(1) }] }, 2],
  ])('%s: %i toasts, everything marked displayed', async (_label, state, toasts) => {
    const h = engineHarness();
    h.device.current = { ...h.device.current, ...state };
    await h.deliver(toConversation(1, 1));
    await h.deliver(toConversation(2, 2));
    await settle();
    expect(h.presenter.models()).toHaveLength(toasts);
    expect([h.store.state(testUuid(1))?.state, h.store.state(testUuid(2))?.state]).toEqual(['displayed', 'displayed']);
  });

  it('narrows the preview to the organisation level', async () => {
    const h = engineHarness();
    h.device.current.previewByOrganization = { [ORG]: 'sender-only' };
    await h.deliver(toConversation(1, 1));
    await settle();
    h.device.current.previewByOrganization = { [ORG]: 'organization-only' };
    await h.deliver(toConversation(2, 2));
    await settle();
    h.device.current.previewByOrganization = { 'other.example': 'organization-only' };
    await h.deliver(toConversation(3, 3));
    await settle();
    expect(h.presenter.models().map((m) => m.preview)).toEqual([
      { level: 'sender-only', organizationName: 'Acme', senderName: 'Sara', senderId: testUuid(900), avatarUrl: 'https://cdn.acme.example/sara.png' },
      { level: 'organization-only', organizationName: 'Acme' },
      testPreview(),
    ]);
  });
});

describe('placing toasts', () => {
  it('merges two deliveries to one conversation into one toast with count 2', async () => {
    const h = engineHarness();
    await h.deliver(toConversation(1, 1));
    const second = toConversation(2, 1, {
      preview: testPreview({ excerpt: 'Second message' }),
      actions: [{ type: 'reply', target: chatTarget(1) }],
    });
    await h.deliver(second);
    await settle();
    const [model] = h.presenter.models();
    expect(h.presenter.models()).toHaveLength(1);
    expect(model).toMatchObject({
      kind: 'notification',
      count: 2,
      eventIds: [testUuid(1), testUuid(2)],
      preview: second.preview,
      actions: [{ type: 'reply', target: { organizationId: ORG, target: chatTarget(1) } }],
      groupKey: JSON.stringify([ORG, 'chat-conversation', testUuid(1)]),
    });
    expect(h.presenter.calls.map((c) => c.op)).toEqual(['present', 'update']);
    expect(h.sound.played).toHaveLength(2);
    expect(h.store.state(testUuid(2))?.state).toBe('displayed');
  });

  it('folds the fourth target into an overflow toast, and the fifth into that same toast', async () => {
    const h = engineHarness();
    for (const n of [1, 2, 3, 4]) await h.deliver(toConversation(n, n));
    await settle();
    const overflow = {
      kind: 'overflow',
      groupKey: JSON.stringify([ORG, 'overflow']),
      target: { organizationId: ORG, target: chatTarget(4) },
      preview: { level: 'organization-only', organizationName: 'Acme' },
      eventIds: [testUuid(1), testUuid(4)],
      count: 2,
      actions: [],
    };
    expect(h.presenter.shown.get('p1')).toMatchObject(overflow);
    expect(h.presenter.models()).toHaveLength(3);
    await h.deliver(toConversation(5, 5));
    await settle();
    expect(h.presenter.shown.get('p1')).toMatchObject({ ...overflow, target: { organizationId: ORG, target: chatTarget(5) }, eventIds: [testUuid(1), testUuid(4), testUuid(5)], count: 3 });
    // A delivery to a conversation still shown on its own merges there, not into the overflow.
    await h.deliver(toConversation(6, 2));
    await settle();
    expect(h.presenter.shown.get('p2')).toMatchObject({ kind: 'notification', count: 2 });
    expect(h.presenter.calls.filter((c) => c.op === 'present')).toHaveLength(3);
  });

  it('keeps the newest 100 event ids when a merge outgrows the toast, marks the dropped ones displayed and counts on', async () => {
    const h = engineHarness();
    for (let n = 1; n <= 103; n += 1) await h.deliver(toConversation(n, 1));
    await settle();
    const [model] = h.presenter.models();
    expect(model?.count).toBe(103);
    expect(model?.eventIds).toHaveLength(100);
    expect(model?.eventIds[0]).toBe(testUuid(4));
    expect(model?.eventIds.at(-1)).toBe(testUuid(103));
    expect(await h.store.pending()).toEqual([]);
    expect(h.presenter.calls.filter((c) => c.op === 'update')).toHaveLength(102);
  });

  it('keeps the newest 100 event ids when a fold outgrows the overflow toast', async () => {
    const h = engineHarness();
    for (const n of [1, 2, 3]) await h.deliver(toConversation(n, n));
    for (let n = 4; n <= 104; n += 1) await h.deliver(toConversation(n, n));
    await settle();
    const overflow = h.presenter.shown.get('p1');
    expect(overflow).toMatchObject({ kind: 'overflow', count: 102 });
    expect(overflow?.eventIds).toHaveLength(100);
    expect(overflow?.eventIds[0]).toBe(testUuid(5));
    expect(h.store.state(testUuid(1))?.state).toBe('displayed');
    expect(await h.store.pending()).toEqual([]);
  });

  it('leaves a delivery pending when the presenter fails, and goes on with the next', async () => {
    const h = engineHarness();
    await h.deliver(toConversation(1, 1));
    await settle();
    h.presenter.failNext = 'update';
    await h.deliver(toConversation(2, 1));
    await h.deliver(toConversation(3, 2));
    await settle();
    expect(h.store.state(testUuid(2))?.state).toBe('pending');
    expect(console.error).toHaveBeenCalledWith('Notification presenter failed', new Error('update failed'));
    expect(h.presenter.shown.get('p1')?.eventIds).toEqual([testUuid(1)]);
    expect(h.store.state(testUuid(3))?.state).toBe('displayed');
    // The registry kept the old model: the next merge starts from one id, not two.
    await h.deliver(toConversation(4, 1));
    await settle();
    expect(h.presenter.shown.get('p1')?.eventIds).toEqual([testUuid(1), testUuid(4)]);
  });

  it('swallows a failing mark inside the chain, keeping the toast', async () => {
    const h = engineHarness();
    const accepted = h.deliver(toConversation(1, 1));
    h.store.failNext = 'markDisplayed';
    await accepted;
    await settle();
    expect(h.presenter.models()).toHaveLength(1);
    expect(h.store.state(testUuid(1))?.state).toBe('pending');
    await h.deliver(toConversation(2, 2));
    await settle();
    expect(h.store.state(testUuid(2))?.state).toBe('displayed');
  });

  it('ignores a failing sound', async () => {
    const h = engineHarness();
    h.sound.fail = true;
    await h.deliver(toConversation(1, 1));
    await settle();
    expect(h.store.state(testUuid(1))?.state).toBe('displayed');
  });

  it('gives two toasts for one room with and without a conversation', async () => {
    const h = engineHarness();
    const room = testUuid(70);
    await h.deliver(testDelivery(1, { target: { type: 'call-room', roomId: room }, kind: 'chat.call.missed' }));
    await h.deliver(testDelivery(2, { target: { type: 'call-room', roomId: room, conversationId: testUuid(71) }, kind: 'chat.call.missed' }));
    await settle();
    expect(h.presenter.models().map((m) => m.groupKey)).toEqual([
      JSON.stringify([ORG, 'call-room', room, '']),
      JSON.stringify([ORG, 'call-room', room, testUuid(71)]),
    ]);
  });

  it('presents strictly in acceptance order, one step at a time', async () => {
    const h = engineHarness();
    let release = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    const state = h.device.current;
    let asked = 0;
    h.device.state = async () => {
      asked += 1;
      if (asked === 1) await gate;
      return state;
    };
    await h.deliver(toConversation(1, 1));
    await h.deliver(toConversation(2, 2));
    await settle();
    expect(asked).toBe(1);
    release();
    await settle();
    expect(h.presenter.models().map((m) => m.eventIds[0])).toEqual([testUuid(1), testUuid(2)]);
  });
});

describe('rings', () => {
  it('dismisses the older of two ordinary toasts and shows the ring beside the other', async () => {
    const h = engineHarness();
    await h.deliver(toConversation(1, 1));
    await h.deliver(toConversation(2, 2));
    await h.deliver(ring(3));
    await settle();
    expect([...h.presenter.shown.keys()]).toEqual(['p2', 'p3']);
    expect(h.presenter.shown.get('p3')).toMatchObject({
      kind: 'ring',
      groupKey: JSON.stringify([ORG, 'ring', testUuid(3)]),
      expiresAt: RING_END,
    });
    expect(h.store.state(testUuid(3))?.state).toBe('active-ring');
    expect(h.scheduler.active().map((c) => c.at)).toEqual([RING_END]);
    // Rings never count towards the three ordinary toasts.
    for (const n of [4, 5]) await h.deliver(toConversation(n, n));
    await settle();
    expect(h.presenter.models().filter((m) => m.kind === 'notification')).toHaveLength(3);
  });

  it('is not dismissed by dismiss, and ends at expiresAt', async () => {
    const h = engineHarness();
    await h.deliver(ring(1));
    await settle();
    await h.engine.dismiss({ id: 'p1' });
    expect(h.presenter.shown.has('p1')).toBe(true);
    // A timer that fires early is set again rather than ending the ring.
    h.clock.current = '2026-08-01T14:13:05.000Z';
    h.scheduler.fireDue(RING_END);
    expect(h.presenter.shown.has('p1')).toBe(true);
    expect(h.scheduler.active()).toHaveLength(1);
    h.clock.current = RING_END;
    h.scheduler.fireDue(RING_END);
    await settle();
    expect(h.presenter.shown.has('p1')).toBe(false);
    expect(h.store.state(testUuid(1))).toMatchObject({ state: 'displayed', displayedAt: RING_END });
  });

  it('restarts the timer instead of showing a second toast for a ring already shown', async () => {
    const h = engineHarness();
    await h.deliver(ring(1), { delivery: 'online-only' });
    await h.engine.accept({ organizationId: ORG, cursor: '5', event: ring(1), presentation: 'live' });
    await settle();
    expect(h.presenter.calls.filter((c) => c.op === 'present')).toHaveLength(1);
    expect(h.scheduler.active()).toHaveLength(1);
    expect(h.scheduler.checks).toHaveLength(2);
    expect(h.store.state(testUuid(1))?.state).toBe('active-ring');
  });

  it.each(['answer-ring', 'decline-ring'] as const)('ends on %s, marking it displayed', async (action) => {
    const h = engineHarness();
    await h.deliver(ring(1));
    await settle();
    await h.engine.perform({ id: 'p1' }, action);
    expect(h.actions.dispatched.map((a) => a.type)).toEqual([action]);
    expect(h.presenter.shown.has('p1')).toBe(false);
    expect(h.scheduler.active()).toEqual([]);
    expect(h.store.state(testUuid(1))).toMatchObject({ state: 'displayed', displayedAt: NOW });
  });

  it('keeps its record and loses its timer when the toast closes by itself', async () => {
    const h = engineHarness();
    await h.deliver(ring(1));
    await settle();
    h.engine.releaseClosedPresentation({ id: 'p1' });
    expect(h.scheduler.active()).toEqual([]);
    expect(h.store.state(testUuid(1))?.state).toBe('active-ring');
    await h.engine.perform({ id: 'p1' }, 'answer-ring');
    expect(h.actions.dispatched).toEqual([]);
  });
});

describe('toast operations', () => {
  it('perform open-target dispatches the action and the mark-read, then dismisses', async () => {
    const h = engineHarness();
    const target = chatTarget(1);
    await h.deliver(testDelivery(1, { target, alertId: testUuid(40), actions: [{ type: 'open-target', target }, { type: 'mark-read', target, alertId: testUuid(40) }] }));
    await settle();
    await h.engine.perform({ id: 'p1' }, 'open-target');
    expect(h.actions.dispatched.map((a) => a.type)).toEqual(['open-target', 'mark-read']);
    expect(h.actions.dispatched[1]).toEqual({ type: 'mark-read', target: { organizationId: ORG, target }, alertId: testUuid(40) });
    expect(h.presenter.shown.size).toBe(0);
  });

  it('perform open-target whose mark-read fails still dismisses, then fails with the mark', async () => {
    const h = engineHarness();
    const target = chatTarget(1);
    await h.deliver(testDelivery(1, { target, alertId: testUuid(40), actions: [{ type: 'open-target', target }, { type: 'mark-read', target, alertId: testUuid(40) }] }));
    await settle();
    h.actions.failNext = 'mark-read';
    await expect(h.engine.perform({ id: 'p1' }, 'open-target')).rejects.toThrow('dispatch failed');
    expect(h.actions.dispatched.map((a) => a.type)).toEqual(['open-target', 'mark-read']);
    expect(h.presenter.shown.size).toBe(0);
  });

  it('perform does nothing for an unknown toast or an action it does not offer, and fails with the dispatch', async () => {
    const h = engineHarness();
    await h.deliver(toConversation(1, 1));
    await settle();
    await h.engine.perform({ id: 'nope' }, 'open-target');
    await h.engine.perform({ id: 'p1' }, 'reply');
    expect(h.actions.dispatched).toEqual([]);
    h.actions.failNext = true;
    await expect(h.engine.perform({ id: 'p1' }, 'open-target')).rejects.toThrow('dispatch failed');
    expect(h.presenter.shown.has('p1')).toBe(true);
  });

  it('suppressReadAlerts with an empty list touches nothing', async () => {
    const h = engineHarness();
    await h.deliver(toConversation(1, 1));
    await settle();
    const before = { store: [...h.store.calls], presenter: h.presenter.calls.length };
    expect(await h.engine.suppressReadAlerts([])).toEqual([]);
    expect(h.store.calls).toEqual(before.store);
    expect(h.presenter.calls).toHaveLength(before.presenter);
  });

  it('suppressReadAlerts dismisses the read toasts and marks the read pending records', async () => {
    const h = engineHarness();
    const read = testUuid(40);
    const target = chatTarget(1);
    await h.deliver(testDelivery(1, { target, actions: [{ type: 'mark-read', target, alertId: read }] }));
    await h.deliver(toConversation(2, 2));
    await settle();
    // A record stays pending when its toast could not be shown.
    h.presenter.failNext = 'present';
    await h.deliver(testDelivery(3, { target: chatTarget(3), alertId: read }));
    await settle();
    expect(h.store.state(testUuid(3))?.state).toBe('pending');
    expect(await h.engine.suppressReadAlerts([read])).toEqual(['p1']);
    expect([...h.presenter.shown.keys()]).toEqual(['p2']);
    expect(h.store.state(testUuid(3))?.state).toBe('displayed');
  });

  it('removeEvents dismisses whole toasts holding a listed event, rings included, and marks records once', async () => {
    const h = engineHarness();
    await h.deliver(ring(4));
    await h.deliver(toConversation(1, 1));
    await h.deliver(toConversation(2, 1));
    await h.deliver(toConversation(3, 3));
    await settle();
    h.presenter.failNext = 'present';
    await h.deliver(toConversation(5, 5));
    await settle();
    expect(h.store.state(testUuid(5))?.state).toBe('pending');
    const before = h.store.calls.filter((c) => c === 'markDisplayed').length;
    const dismissed = await h.engine.removeEvents(ORG, [testUuid(2), testUuid(4), testUuid(5), testUuid(99)]);
    // Ordinary toasts first, then rings.
    expect(dismissed).toEqual(['p2', 'p1']);
    expect([...h.presenter.shown.keys()]).toEqual(['p3']);
    expect(h.scheduler.active()).toEqual([]);
    expect(h.store.state(testUuid(4))?.state).toBe('displayed');
    expect(h.store.state(testUuid(5))?.state).toBe('displayed');
    expect(h.store.calls.filter((c) => c === 'markDisplayed').length - before).toBe(2);
  });

  it('drain shows pending records whatever their age and brings back ringing ones', async () => {
    const h = engineHarness();
    await h.store.accept(ORG, toConversation(1, 1, { occurredAt: '2026-08-01T09:00:00.000Z' }));
    await h.store.accept(ORG, ring(2));
    await h.store.markRingActive(ORG, testUuid(2));
    await h.store.accept(ORG, ring(3, { expiresAt: '2026-08-01T14:00:00.000Z' } as never));
    await h.store.markRingActive(ORG, testUuid(3));
    await h.engine.drain(ORG);
    expect(h.presenter.models().map((m) => [m.kind, m.eventIds[0]])).toEqual([
      ['ring', testUuid(2)],
      ['notification', testUuid(1)],
    ]);
    expect(h.store.state(testUuid(1))?.state).toBe('displayed');
    expect(h.store.state(testUuid(2))?.state).toBe('active-ring');
    expect(h.store.state(testUuid(3))?.state).toBe('displayed');
    expect(h.scheduler.active().map((c) => c.at)).toEqual([RING_END]);
    h.store.failNext = 'pending';
    await expect(h.engine.drain()).rejects.toThrow('pending failed');
  });

  it('prune passes to the store', async () => {
    const h = engineHarness();
    await h.deliver(testDelivery(1), { presentation: 'silent' });
    await h.engine.prune('2026-08-01T15:00:00.000Z');
    expect(h.store.records.size).toBe(0);
  });
});

describe('dispose', () => {
  it('fails every operation afterwards, cancels ring timers and ends queued steps silently', async () => {
    const h = engineHarness();
    await h.deliver(ring(1));
    await settle();
    let release = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    const state = h.device.current;
    h.device.state = async () => {
      await gate;
      return state;
    };
    await h.deliver(toConversation(2, 2));
    h.engine.dispose();
    h.engine.dispose();
    release();
    await settle();
    expect(h.presenter.calls.filter((c) => c.op === 'present')).toHaveLength(1);
    expect(h.scheduler.active()).toEqual([]);
    expect(h.presenter.shown.size).toBe(1);
    for (const operation of [
      () => h.deliver(testDelivery(3)),
      () => h.engine.drain(),
      () => h.engine.dismiss({ id: 'p1' }),
      () => h.engine.suppressReadAlerts([testUuid(1)]),
      () => h.engine.removeEvents(ORG, [testUuid(1)]),
      () => h.engine.perform({ id: 'p1' }, 'answer-ring'),
      () => h.engine.prune(NOW),
    ]) {
      await expect(operation()).rejects.toThrow(NotificationEngineDisposedError);
    }
    await expect(h.engine.prune(NOW)).rejects.toThrow('Notification engine has been disposed');
    expect(() => h.engine.releaseClosedPresentation({ id: 'p1' })).not.toThrow();
  });

  it('fails an accept whose store answer comes after disposal', async () => {
    const h = engineHarness();
    const accepted = h.deliver(testDelivery(1));
    h.engine.dispose();
    await expect(accepted).rejects.toBeInstanceOf(NotificationEngineDisposedError);
  });
});
