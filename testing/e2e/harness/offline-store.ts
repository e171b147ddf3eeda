// What a page keeps in its offline database (the outbox and the saved chat answers), read and
// cleared as the page's own storage, for tests that must see what outlives the page.
import type { Page } from 'playwright-core';

type OfflineStore = 'outbox' | 'rqCache';

export function offlineRows<Row>(page: Page, store: OfflineStore): Promise<Row[]> {
  return page.evaluate(
    (name) =>
      new Promise<Row[]>((resolve, reject) => {
        const opening = indexedDB.open('qiro-offline');
        opening.onerror = () => reject(opening.error);
        opening.onsuccess = () => {
          const rows = opening.result.transaction(name).objectStore(name).getAll();
          rows.onsuccess = () => resolve(rows.result as Row[]);
          rows.onerror = () => reject(rows.error);
        };
      }),
    store,
  );
}

export function clearOfflineRows(page: Page, store: OfflineStore): Promise<void> {
  return page.evaluate(
    (name) =>
      new Promise<void>((resolve, reject) => {
        const opening = indexedDB.open('qiro-offline');
        opening.onerror = () => reject(opening.error);
        opening.onsuccess = () => {
          const clearing = opening.result.transaction(name, 'readwrite').objectStore(name).clear();
          clearing.onsuccess = () => resolve();
          clearing.onerror = () => reject(clearing.error);
        };
      }),
    store,
  );
}

// Writes rows as they are, unchecked: what another version of the page, or a damaged profile, may
// have left behind.
export function putOfflineRows(page: Page, store: OfflineStore, rows: unknown[]): Promise<void> {
  return page.evaluate(
    ([name, values]) =>
      new Promise<void>((resolve, reject) => {
        const opening = indexedDB.open('qiro-offline');
        opening.onerror = () => reject(opening.error);
        opening.onsuccess = () => {
          const writing = opening.result.transaction(name, 'readwrite');
          for (const value of values) writing.objectStore(name).put(value);
          writing.oncomplete = () => resolve();
          writing.onerror = () => reject(writing.error);
        };
      }),
    [store, rows] as const,
  );
}
