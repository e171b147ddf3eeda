// One record per delivery a stream handed to an engine, with its display state, in the page's
// IndexedDB. An instance is bound to one identity (person and session): every key, query and
// prune starts with it, so other identities' records in the same database are never touched.
import { notificationDeliverySchema } from '../../app/contracts/notifications/deliveries';
import type { NotificationDelivery } from '../../app/contracts/notifications/deliveries';
import { requestError, transactionDone, walkCursor } from './idb-requests';
import {
  DISPLAYED_AT_INDEX,
  EVENTS_STORE,
  NOTIFICATION_DATABASE_VERSION,
  ORGANIZATION_PENDING_ORDER_INDEX,
  PENDING_ORDER_INDEX,
  upgradeEventsStore,
  type DisplayState,
  type NotificationEventStore,
  type NotificationRecord,
  type StoredDelivery,
} from './notification-record';
import { NotificationStorageFailure } from './notification-storage-failure';

export const NOTIFICATION_STORE_DATABASE = 'qiro-notification-state';

export interface NotificationStoreOptions {
  databaseName?: string;
  personId: string;
  sessionId: string;
  // Present, even as undefined, replaces the page's own factory.
  indexedDB?: IDBFactory | undefined;
  onStorageFailure?(failure: NotificationStorageFailure): void;
}

const RING_KIND = 'chat.call.rang';

export class NotificationStore implements NotificationEventStore {
  readonly #databaseName: string;
  readonly #personId: string;
  readonly #sessionId: string;
  readonly #factory: IDBFactory | undefined;
  readonly #onStorageFailure: ((failure: NotificationStorageFailure) => void) | undefined;
  #open: Promise<IDBDatabase> | null = null;
  #failureReported = false;

  constructor(options: NotificationStoreOptions) {
    this.#databaseName = options.databaseName ?? NOTIFICATION_STORE_DATABASE;
    this.#personId = options.personId;
    this.#sessionId = options.sessionId;
    this.#factory = 'indexedDB' in options ? options.indexedDB : globalThis.indexedDB;
    this.#onStorageFailure = options.onStorageFailure;
  }

  accept(organizationId: string, event: NotificationDelivery): Promise<'accepted' | 'duplicate'> {
    return this.#run(async (database) => {
      const record: NotificationRecord = {
        personId: this.#personId,
        sessionId: this.#sessionId,
        organizationId,
        eventId: event.eventId,
        occurredAt: event.occurredAt,
        displayState: 'pending',
        event,
      };
      const transaction = database.transaction(EVENTS_STORE, 'readwrite');
      const done = transactionDone(transaction);
      const request = transaction.objectStore(EVENTS_STORE).add(record);
      // Nothing else joins this transaction: commit now rather than after one more round trip
      // for the add's answer. A refused add still aborts it.
      transaction.commit();
      let duplicate = false;
      request.onerror = () => {
        // The key exists: the transaction aborts, which is expected; the stored record stays.
        duplicate = request.error?.name === 'ConstraintError';
      };
      try {
        await done;
      } catch (error) {
        if (duplicate) return 'duplicate';
        throw request.error ?? error;
      }
      return duplicate ? 'duplicate' : 'accepted';
    });
  }

  markDisplayed(organizationId: string, eventId: string, at: string): Promise<void> {
    return this.#update(organizationId, eventId, (record) => ({ ...record, displayState: 'displayed', displayedAt: at }));
  }

  // Only rings ring: any other record is left as it is.
  markRingActive(organizationId: string, eventId: string): Promise<void> {
    return this.#update(organizationId, eventId, (record) => {
      if (record.event?.kind !== RING_KIND) return null;
      const { displayedAt: _dropped, ...rest } = record;
      return { ...rest, displayState: 'active-ring' };
    });
  }

  activeRings(organizationId?: string): Promise<StoredDelivery[]> {
    return this.#inState('active-ring', organizationId);
  }

  pending(organizationId?: string): Promise<StoredDelivery[]> {
    return this.#inState('pending', organizationId);
  }

  // Deletes this identity's records displayed before `before`; one displayed exactly then stays.
  prune(before: string): Promise<void> {
    return this.#run(async (database) => {
      const transaction = database.transaction(EVENTS_STORE, 'readwrite');
      const done = transactionDone(transaction);
      const range = IDBKeyRange.bound(
        [this.#personId, this.#sessionId, 'displayed'],
        [this.#personId, this.#sessionId, 'displayed', before],
        false,
        true,
      );
      const index = transaction.objectStore(EVENTS_STORE).index(DISPLAYED_AT_INDEX);
      const walked = walkCursor(index.openCursor(range), (cursor) => {
        cursor.delete();
      });
      await Promise.all([walked, done]);
    });
  }

  close(): void {
    const open = this.#open;
    this.#open = null;
    open?.then(
      (database) => database.close(),
      () => {},
    );
  }

  // --- internals -----------------------------------------------------------------------------

  async #inState(state: DisplayState, organizationId: string | undefined): Promise<StoredDelivery[]> {
    const records = await this.#run(async (database) => {
      const transaction = database.transaction(EVENTS_STORE, 'readonly');
      const done = transactionDone(transaction);
      const identity = [this.#personId, this.#sessionId];
      const [indexName, prefix] =
        organizationId === undefined
          ? [PENDING_ORDER_INDEX, [...identity, state]]
          : [ORGANIZATION_PENDING_ORDER_INDEX, [...identity, organizationId, state]];
      // An array sorts above every string, so prefix + [] bounds every key that starts with prefix.
      const range = IDBKeyRange.bound(prefix, [...prefix, []]);
      const found: NotificationRecord[] = [];
      const walked = walkCursor(transaction.objectStore(EVENTS_STORE).index(indexName).openCursor(range), (cursor) => {
        found.push(cursor.value as NotificationRecord);
      });
      await Promise.all([walked, done]);
      return found;
    });
    records.sort(
      (a, b) =>
        a.occurredAt.localeCompare(b.occurredAt) ||
        a.organizationId.localeCompare(b.organizationId) ||
        a.eventId.localeCompare(b.eventId),
    );
    return records.flatMap((record) => {
      // A record that no longer reads as a delivery is skipped rather than failing the query.
      const event = notificationDeliverySchema.safeParse(record.event);
      return event.success ? [{ organizationId: record.organizationId, event: event.data }] : [];
    });
  }

  // Reads and writes back one record inside one read-write transaction; `change` answers null to
  // leave the record alone.
  #update(
    organizationId: string,
    eventId: string,
    change: (record: NotificationRecord) => NotificationRecord | null,
  ): Promise<void> {
    return this.#run(async (database) => {
      const transaction = database.transaction(EVENTS_STORE, 'readwrite');
      const done = transactionDone(transaction);
      const store = transaction.objectStore(EVENTS_STORE);
      const read = store.get([this.#personId, this.#sessionId, organizationId, eventId]);
      let failure: unknown = null;
      read.onsuccess = () => {
        const record = read.result as NotificationRecord | undefined;
        try {
          const next = record ? change(record) : null;
          if (next) store.put(next);
        } catch (error) {
          failure = error;
          transaction.abort();
          return;
        }
        // The write, if any, is the last request: commit without waiting for its answer.
        transaction.commit();
      };
      read.onerror = () => {
        failure = requestError(read);
      };
      try {
        await done;
      } catch (error) {
        throw failure ?? error;
      }
    });
  }

  async #run<T>(operation: (database: IDBDatabase) => Promise<T>): Promise<T> {
    try {
      return await operation(await this.#database());
    } catch (error) {
      const failure = error instanceof NotificationStorageFailure ? error : new NotificationStorageFailure('write-failed', error);
      this.#report(failure);
      throw failure;
    }
  }

  #report(failure: NotificationStorageFailure): void {
    if (this.#failureReported) return;
    this.#failureReported = true;
    try {
      this.#onStorageFailure?.(failure);
    } catch (error) {
      console.error('Notification storage failure handler failed', error);
    }
  }

  // One open shared by every operation; a failed open is forgotten so the next operation retries.
  #database(): Promise<IDBDatabase> {
    if (!this.#open) {
      const opening = this.#openDatabase();
      this.#open = opening;
      opening.catch(() => {
        if (this.#open === opening) this.#open = null;
      });
    }
    return this.#open;
  }

  #openDatabase(): Promise<IDBDatabase> {
    return new Promise((resolve, reject) => {
      const factory = this.#factory;
      if (!factory) {
        reject(new NotificationStorageFailure('unavailable', new Error('IndexedDB is unavailable')));
        return;
      }
      let request: IDBOpenDBRequest;
      try {
        request = factory.open(this.#databaseName, NOTIFICATION_DATABASE_VERSION);
      } catch (error) {
        reject(new NotificationStorageFailure('unavailable', error));
        return;
      }
      request.onupgradeneeded = (event) => upgradeEventsStore(request.result, event.oldVersion);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(new NotificationStorageFailure('unavailable', requestError(request)));
      // A blocked open is left to wait until it succeeds or fails.
    });
  }
}
