// The device's copies of open boards (IndexedDB `qiro-desktop-whiteboards-v1`, store `boards`).
// Every write reads the stored record and replaces only the fields it is given, in one
// transaction, so the editor's saves and the sync's marks never undo each other.
const DATABASE = 'qiro-desktop-whiteboards-v1';
const STORE = 'boards';

export interface LocalBoardRecord {
  id: string;
  // JSON text of the scene.
  content: string;
  updatedAtLocal: string;
  lastSyncedAt?: string;
  dirty: boolean;
  thumbnailDataUrl?: string;
  thumbnailDirty: boolean;
  // Counts local edits of the content, so a sync can tell whether one came in meanwhile.
  localRevision?: number;
  // The service's change time and version of the content this copy was taken from or last sent.
  serverUpdatedAt?: string;
  serverVersion?: number;
  // Unsent local content that a newer server copy displaced when the board was opened.
  displacedContent?: string;
}

export type LocalBoardChange = Partial<Omit<LocalBoardRecord, 'id'>>;

let opening: Promise<IDBDatabase> | null = null;

function database(): Promise<IDBDatabase> {
  opening ??= new Promise<IDBDatabase>((resolve, reject) => {
    const request = indexedDB.open(DATABASE, 1);
    request.onupgradeneeded = () => {
      const store = request.result.createObjectStore(STORE, { keyPath: 'id' });
      store.createIndex('dirty', 'dirty');
      store.createIndex('updatedAtLocal', 'updatedAtLocal');
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error('The whiteboard store did not open.'));
  }).catch((error: unknown) => {
    opening = null;
    throw error;
  });
  return opening;
}

function inTransaction<T>(mode: IDBTransactionMode, work: (store: IDBObjectStore, done: (value: T) => void) => void): Promise<T> {
  return database().then(
    (db) =>
      new Promise<T>((resolve, reject) => {
        const transaction = db.transaction(STORE, mode);
        let result: T;
        transaction.oncomplete = () => resolve(result);
        transaction.onerror = () => reject(transaction.error ?? new Error('A whiteboard store request failed.'));
        transaction.onabort = () => reject(transaction.error ?? new Error('A whiteboard store request was aborted.'));
        work(transaction.objectStore(STORE), (value) => (result = value));
      }),
  );
}

export function getLocalBoard(id: string): Promise<LocalBoardRecord | undefined> {
  return inTransaction('readonly', (store, done) => {
    const request = store.get(id);
    request.onsuccess = () => done(request.result as LocalBoardRecord | undefined);
  });
}

export function putLocalBoard(record: LocalBoardRecord): Promise<void> {
  return inTransaction('readwrite', (store, done) => {
    store.put(record);
    done(undefined);
  });
}

export function deleteLocalBoard(id: string): Promise<void> {
  return inTransaction('readwrite', (store, done) => {
    store.delete(id);
    done(undefined);
  });
}

const defaults = (id: string): LocalBoardRecord => ({ id, content: '{}', updatedAtLocal: new Date().toISOString(), dirty: false, thumbnailDirty: false });

// `change` may also be a function of the stored record, read in the same transaction.
export function mergeLocalBoard(id: string, change: LocalBoardChange | ((stored: LocalBoardRecord) => LocalBoardChange)): Promise<LocalBoardRecord> {
  return inTransaction('readwrite', (store, done) => {
    const request = store.get(id);
    request.onsuccess = () => {
      const stored = (request.result as LocalBoardRecord | undefined) ?? defaults(id);
      const next = { ...stored, ...(typeof change === 'function' ? change(stored) : change), id };
      store.put(next);
      done(next);
    };
  });
}

// An edit of the content: dirty, stamped, and counted.
export const saveLocalEdit = (id: string, content: string) =>
  mergeLocalBoard(id, (stored) => ({ content, updatedAtLocal: new Date().toISOString(), dirty: true, localRevision: (stored.localRevision ?? 0) + 1 }));

export function readLocalContent(record: LocalBoardRecord | undefined): Record<string, unknown> {
  if (!record) return {};
  try {
    const value: unknown = JSON.parse(record.content);
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}
