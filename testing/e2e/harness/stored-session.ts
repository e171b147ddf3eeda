// The session the page keeps in its storage, as the page wrote it.
import type { Page } from 'playwright-core';
import type { StoredSession } from '../../../web/app/session/session-store.ts';

export const storedSession = (page: Page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem('qiro-desk.session') ?? 'null')) as Promise<StoredSession | null>;
