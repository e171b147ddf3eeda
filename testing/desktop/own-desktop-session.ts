// Every desktop file runs in a desktop session of its own, so that desktop files can run side by
// side: each has its display, its session bus (where its tray panel watcher and its keyring
// answer) and its keyring. The file's own after-hooks run before this one ends the session.
import { afterAll, beforeAll } from 'vitest';
import { enterDesktopSession, type DesktopSession } from './webdriver/desktop-session.ts';

let session: DesktopSession | undefined;
beforeAll(async () => {
  session = await enterDesktopSession();
});
afterAll(() => session?.leave());
