import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { expect, it, vi } from 'vitest';
import { TEST_ORGANIZATION_ID as ORG, chatTarget, testDelivery } from '../../app/contracts/notifications/notification-fixtures';
import { DesktopNotificationStore } from '../store/desktop-notification-store';
import { FakePresenter, FakeScheduler, NOW } from './engine-test-harness';
import { NotificationEngine } from './notification-engine';

it('over the IndexedDB store, a long run to one conversation leaves nothing pending and repeats stay duplicates', async () => {
  const store = new DesktopNotificationStore({ personId: 'p1', sessionId: 's1', indexedDB: new IDBFactory() });
  const presenter = new FakePresenter();
  const engine = new NotificationEngine({
    store: store.forOrganization(ORG),
    presenter,
    clock: { now: () => NOW },
    scheduler: new FakeScheduler(),
    device: { state: () => ({ locked: false, desktopDnd: { enabled: false, until: null }, focusedTargets: [], previewByOrganization: {} }) },
    sound: { play: () => {} },
    actions: { dispatch: () => {} },
  });
  const target = chatTarget(1);
  const event = (n: number) => testDelivery(n, { target, actions: [{ type: 'open-target', target }] });
  for (let n = 1; n <= 120; n += 1) {
    expect(await engine.accept({ organizationId: ORG, cursor: String(n), event: event(n), presentation: 'live' })).toMatchObject({ accepted: true });
  }
  expect(await engine.accept({ organizationId: ORG, cursor: '121', event: event(5), presentation: 'live' })).toEqual({
    accepted: false,
    duplicate: true,
    ackCursor: '121',
  });
  await vi.waitFor(async () => expect(await store.pending()).toEqual([]), { timeout: 5000 });
  const [model] = presenter.models();
  expect(presenter.models()).toHaveLength(1);
  expect(model?.count).toBe(120);
  expect(model?.eventIds).toHaveLength(100);
  store.close();
});
