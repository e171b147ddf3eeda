import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { NotificationDelivery } from '../../app/contracts/notifications/deliveries';
import { chatTarget, testDelivery } from '../../app/contracts/notifications/notification-fixtures';
import { DesktopNotificationStore } from './desktop-notification-store';
import { EVENTS_INDEXES, EVENTS_STORE, type NotificationRecord } from './notification-record';
import { NotificationStorageFailure } from './notification-storage-failure';
import { NotificationStore, type NotificationStoreOptions } from './notification-store';

const A = 'a.example';
const B = 'b.example';
const RING = (n: number, overrides: Partial<NotificationDelivery> = {}) =>
  testDelivery(n, { kind: 'chat.call.rang', expiresAt: '2026-08-01T14:13:03.879Z', ...overrides } as never);
const at = (n: number) => `2026-08-01T10:00:0${n}.000Z`;

let factory: IDBFactory;
beforeEach(() => {
  factory = new IDBFactory();
});

function store(overrides: Partial<NotificationStoreOptions> = {}) {
  return new NotificationStore({ personId: 'p1', sessionId: 's1', indexedDB: factory, ...overrides });
}

function openRaw(name: string, version?: number, upgrade?: (db: IDBDatabase) => void): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = version === undefined ? factory.open(name) : factory.open(name, version);
    request.onupgradeneeded = () => upgrade?.(request.result);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function allRecords(name = 'qiro-notification-state'): Promise<NotificationRecord[]> {
  const db = await openRaw(name);
  const records = await new Promise<NotificationRecord[]>((resolve, reject) => {
    const request = db.transaction(EVENTS_STORE).objectStore(EVENTS_STORE).getAll();
    request.onsuccess = () => resolve(request.result as NotificationRecord[]);
    request.onerror = () => reject(request.error);
  });
  db.close();
  return records;
}

const ids = (list: { organizationId: string; event: NotificationDelivery }[]) =>
  list.map((entry) => `${entry.organizationId}/${entry.event.eventId.slice(-2)}`);

describe('accept', () => {
  it('answers accepted then duplicate, and the second call changes nothing, also once displayed', async () => {
    const s = store();
    expect(await s.accept(A, testDelivery(1))).toBe('accepted');
    expect(await s.accept(A, testDelivery(1, { preview: { level: 'organization-only', organizationName: 'X' } }))).toBe('duplicate');
    await s.markDisplayed(A, testDelivery(1).eventId, at(1));
    expect(await s.accept(A, testDelivery(1))).toBe('duplicate');
    const records = await allRecords();
    expect(records).toEqual([
      {
        personId: 'p1',
        sessionId: 's1',
        organizationId: A,
        eventId: testDelivery(1).eventId,
        occurredAt: testDelivery(1).occurredAt,
        displayState: 'displayed',
        displayedAt: at(1),
        event: testDelivery(1),
      },
    ]);
  });

  it('keeps the same event apart under two organisations and two identities', async () => {
    const first = store();
    const other = store({ sessionId: 's2' });
    expect(await first.accept(A, testDelivery(1))).toBe('accepted');
    expect(await first.accept(B, testDelivery(1))).toBe('accepted');
    expect(await other.accept(A, testDelivery(1))).toBe('accepted');
    expect(await allRecords()).toHaveLength(3);
    expect(ids(await other.pending())).toEqual([`${A}/01`]);
  });
});

describe('queries', () => {
  it('orders pending records by time, then organisation, then event; the organisation query sees only its own', async () => {
    const s = store();
    await s.accept(B, testDelivery(3, { occurredAt: at(2) }));
    await s.accept(A, testDelivery(4, { occurredAt: at(2) }));
    await s.accept(A, testDelivery(2, { occurredAt: at(2) }));
    await s.accept(B, testDelivery(1, { occurredAt: at(1) }));
    await s.accept(A, testDelivery(5, { occurredAt: at(3) }));
    await s.markDisplayed(A, testDelivery(5).eventId, at(4));
    expect(ids(await s.pending())).toEqual([`${B}/01`, `${A}/02`, `${A}/04`, `${B}/03`]);
    expect(ids(await s.pending(A))).toEqual([`${A}/02`, `${A}/04`]);
    expect(await s.pending('c.example')).toEqual([]);
    expect(await store({ personId: 'p2' }).pending()).toEqual([]);
  });

  it('moves a ring from pending to active-ring without displayedAt, then to displayed', async () => {
    const s = store();
    await s.accept(A, RING(7));
    await s.markDisplayed(A, RING(7).eventId, at(1));
    await s.markRingActive(A, RING(7).eventId);
    let [record] = await allRecords();
    expect(record?.displayState).toBe('active-ring');
    expect(record).not.toHaveProperty('displayedAt');
    expect(ids(await s.activeRings())).toEqual([`${A}/07`]);
    expect(ids(await s.activeRings(A))).toEqual([`${A}/07`]);
    expect(await s.pending()).toEqual([]);
    await s.markDisplayed(A, RING(7).eventId, at(2));
    [record] = await allRecords();
    expect(record).toMatchObject({ displayState: 'displayed', displayedAt: at(2) });
    expect(await s.activeRings()).toEqual([]);
  });

  it('leaves an ordinary record pending on markRingActive, and ignores missing keys', async () => {
    const s = store();
    await s.accept(A, testDelivery(1));
    await s.markRingActive(A, testDelivery(1).eventId);
    await s.markRingActive(A, testDelivery(9).eventId);
    await s.markDisplayed(B, testDelivery(1).eventId, at(1));
    expect(ids(await s.pending())).toEqual([`${A}/01`]);
    expect(await allRecords()).toHaveLength(1);
  });

  it('skips a stored record that no longer reads as a delivery', async () => {
    const s = store();
    await s.accept(A, testDelivery(1));
    await s.accept(A, { ...testDelivery(2), target: { type: 'gone' } } as unknown as NotificationDelivery);
    expect(ids(await s.pending())).toEqual([`${A}/01`]);
  });
});

describe('prune', () => {
  it('deletes exactly this identity’s records displayed before the boundary', async () => {
    const s = store();
    const other = store({ personId: 'p2' });
    for (const n of [1, 2, 3]) await s.accept(A, testDelivery(n));
    await s.accept(A, testDelivery(4));
    await s.accept(A, RING(5));
    await s.markRingActive(A, RING(5).eventId);
    await other.accept(A, testDelivery(1));
    await s.markDisplayed(A, testDelivery(1).eventId, at(1));
    await s.markDisplayed(A, testDelivery(2).eventId, at(2));
    await s.markDisplayed(A, testDelivery(3).eventId, at(3));
    await other.markDisplayed(A, testDelivery(1).eventId, at(1));
    await s.prune(at(2));
    const left = (await allRecords()).map((r) => `${r.personId}/${r.eventId.slice(-2)}/${r.displayState}`).sort();
    expect(left).toEqual(['p1/02/displayed', 'p1/03/displayed', 'p1/04/pending', 'p1/05/active-ring', 'p2/01/displayed']);
  });
});

describe('opening', () => {
  it.each([1, 2])('empties and rebuilds an events store left at version %i', async (version) => {
    const old = await openRaw('qiro-notification-state', version, (db) => {
      db.createObjectStore(EVENTS_STORE, { keyPath: 'id' }).put({ id: 'old' });
    });
    old.close();
    const s = store();
    expect(await s.pending()).toEqual([]);
    expect(await s.accept(A, testDelivery(1))).toBe('accepted');
    s.close();
    const db = await openRaw('qiro-notification-state');
    const events = db.transaction(EVENTS_STORE).objectStore(EVENTS_STORE);
    expect(db.version).toBe(3);
    expect(events.keyPath).toEqual(['personId', 'sessionId', 'organizationId', 'eventId']);
    expect([...events.indexNames].sort()).toEqual(Object.keys(EVENTS_INDEXES).sort());
    expect(events.index('by-session-displayed-at').keyPath).toEqual(EVENTS_INDEXES['by-session-displayed-at']);
    db.close();
    expect(await allRecords()).toHaveLength(1);
  });

  it('opens a version 3 database without touching its records', async () => {
    const s = store();
    await s.accept(A, testDelivery(1));
    s.close();
    expect(ids(await store().pending())).toEqual([`${A}/01`]);
  });

  it('reopens after close', async () => {
    const s = store();
    await s.accept(A, testDelivery(1));
    s.close();
    s.close();
    expect(await s.accept(A, testDelivery(2))).toBe('accepted');
    expect(ids(await s.pending())).toEqual([`${A}/01`, `${A}/02`]);
  });

  it('without IndexedDB fails every operation as unavailable and reports once', async () => {
    const onStorageFailure = vi.fn();
    const s = store({ indexedDB: undefined, onStorageFailure });
    const failures = await Promise.all([s.pending().catch((e) => e), s.accept(A, testDelivery(1)).catch((e) => e)]);
    for (const failure of failures) {
      expect(failure).toBeInstanceOf(NotificationStorageFailure);
      expect(failure).toMatchObject({ name: 'NotificationStorageFailure', code: 'unavailable', message: 'Notification storage unavailable' });
      expect((failure as Error).cause).toEqual(new Error('IndexedDB is unavailable'));
    }
    expect(onStorageFailure).toHaveBeenCalledTimes(1);
    expect(onStorageFailure).toHaveBeenCalledWith(failures[0]);
  });

  it('retries the open after it failed', async () => {
    const real = factory;
    let throwNext = true;
    const flaky = {
      open: (name: string, version?: number) => {
        if (throwNext) {
          throwNext = false;
          throw new Error('open refused');
        }
        return real.open(name, version);
      },
    } as unknown as IDBFactory;
    const s = store({ indexedDB: flaky });
    await expect(s.pending()).rejects.toMatchObject({ code: 'unavailable', cause: new Error('open refused') });
    expect(await s.accept(A, testDelivery(1))).toBe('accepted');
  });

  it('fails as unavailable on a database of a higher version', async () => {
    (await openRaw('qiro-notification-state', 4)).close();
    await expect(store().pending()).rejects.toMatchObject({ code: 'unavailable' });
  });

  it('reports a write failure with its cause, and only the first failure', async () => {
    const onStorageFailure = vi.fn();
    const s = store({ onStorageFailure });
    const uncloneable = { ...testDelivery(1), extra: () => {} } as unknown as NotificationDelivery;
    const first = await s.accept(A, uncloneable).catch((e) => e);
    expect(first).toMatchObject({ code: 'write-failed', message: 'Notification storage write-failed' });
    expect((first as Error).cause).toBeInstanceOf(Error);
    await expect(s.accept(A, uncloneable)).rejects.toMatchObject({ code: 'write-failed' });
    expect(onStorageFailure).toHaveBeenCalledTimes(1);
    // The open connection stays in use.
    expect(await s.accept(A, testDelivery(2))).toBe('accepted');
  });
});

describe('desktop store', () => {
  it('uses its own database by default', async () => {
    const desktop = new DesktopNotificationStore({ personId: 'p1', sessionId: 's1', indexedDB: factory });
    await desktop.accept(A, testDelivery(1));
    expect(await allRecords('qiro-desktop-notification-state')).toHaveLength(1);
  });

  it('an organisation view refuses other organisations but prunes the whole identity', async () => {
    const desktop = new DesktopNotificationStore({ personId: 'p1', sessionId: 's1', indexedDB: factory });
    const viewA = desktop.forOrganization(A);
    await viewA.accept(A, testDelivery(1));
    await desktop.accept(B, testDelivery(2, { target: chatTarget(2) }));
    for (const refused of [
      viewA.accept(B, testDelivery(3)),
      viewA.markDisplayed(B, testDelivery(2).eventId, at(1)),
      viewA.markRingActive(B, testDelivery(2).eventId),
      viewA.pending(B),
      viewA.activeRings(B),
    ]) {
      await expect(refused).rejects.toThrow('Organization mismatch');
    }
    expect(ids(await viewA.pending())).toEqual([`${A}/01`]);
    expect(ids(await viewA.pending(A))).toEqual([`${A}/01`]);
    await viewA.markDisplayed(A, testDelivery(1).eventId, at(1));
    await desktop.markDisplayed(B, testDelivery(2).eventId, at(1));
    await viewA.prune(at(5));
    expect(await allRecords('qiro-desktop-notification-state')).toEqual([]);
  });

  it('refuses a mismatched organisation without opening the database', async () => {
    const open = vi.fn(() => {
      throw new Error('must not open');
    });
    const desktop = new DesktopNotificationStore({ personId: 'p1', sessionId: 's1', indexedDB: { open } as unknown as IDBFactory });
    await expect(desktop.forOrganization(A).accept(B, testDelivery(1))).rejects.toThrow('Organization mismatch');
    expect(open).not.toHaveBeenCalled();
  });
});
