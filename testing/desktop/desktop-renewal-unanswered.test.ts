// Renewals the service is slow to answer or never answers, in the real desktop client: the person
// signs in once; the hidden service window renews on its own schedule and gets its answer only
// after 30 s; later the main window renews for a request the service refused and gets no answer
// at all. The service carries each renewal out at once, so the old refresh token is spent.
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { RENEWAL_ANSWER_WAIT_MS } from '../../web/app/api/renewal-answer.ts';
import { userMenuMessages } from '../../web/app/user-menu/messages.ts';
import { RELEASE_NOTES } from '../service/areas/changelog.ts';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import type { Session } from '../service/sessions.ts';
import { desktopClientRun } from './webdriver/desktop-run.ts';
import { openUserMenu, personOf, signInOnWizard, waitForPanelOf } from './webdriver/organization-flow.ts';

vi.setConfig({ testTimeout: 300_000, hookTimeout: 180_000 });

// Within 90 s of expiry the service window renews at its once-a-minute check.
const desktop = desktopClientRun({ service: { accessTokenTtlSeconds: 120 } });
const LATE_ANSWER_MS = 30_000;
const NEVER_MS = 600_000;
const REFRESH = { path: '/v1/auth/refresh', method: 'POST' } as const;
// The service window's client asks for JSON only; the main window's API client for text too.
const SERVICE_WINDOW_ACCEPT = 'application/json';
const MAIN_WINDOW_ACCEPT = 'application/json, text/plain, */*';

const clientRefreshes = () =>
  desktop.service.requests.filter((request) => request.method === 'POST' && request.path === REFRESH.path && request.origin === 'qiro://localhost');

// The session as the windows share it in their storage.
async function storedRefreshToken(): Promise<unknown> {
  const text = (await desktop.client.executeScript('return localStorage.getItem(arguments[0])', `qiro-desk.session:${DEMO_ORGANIZATION.domain}`)) as string | null;
  return text === null ? null : (JSON.parse(text) as { refresh_token?: unknown }).refresh_token;
}

const pressEscape = () => desktop.client.executeScript("document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))");

// The rail's button may be covered a moment (a closing sheet, a toast sliding by): tried again.
async function openReleaseNotes(): Promise<void> {
  const opened = async () => {
    try {
      await pressEscape();
      await openUserMenu(desktop.page, desktop.service, DEMO_ORGANIZATION);
      await desktop.page.press(userMenuMessages.releaseNotes, '[role="menuitem"]');
      return true;
    } catch {
      return false;
    }
  };
  await expect.poll(opened, { timeout: 60_000, interval: 1_000 }).toBe(true);
}

let session: Session;
beforeAll(async () => {
  const { page, service } = desktop;
  await page.waitForPath('/auth/server-setup');
  await signInOnWizard(page, service, DEMO_ORGANIZATION);
  await waitForPanelOf(page, service, DEMO_ORGANIZATION);
  session = service.sessions.sessionsOf(personOf(service, DEMO_ORGANIZATION).id)[0]!;
});
afterAll(() => desktop.service.faults.clear());

test('the service window keeps a renewal answered after 30 s and shares it: nobody sends the spent token again', async () => {
  const { service, page } = desktop;
  const held = service.faults.holdAnswerNext({ ...REFRESH, ms: LATE_ANSWER_MS });
  const before = clientRefreshes().length;
  const rotationsBefore = session.spentRefreshTokens.size;
  await expect.poll(() => clientRefreshes().length, { timeout: 150_000 }).toBeGreaterThan(before);
  expect(clientRefreshes()[before]?.accept, 'the held renewal is the service window’s').toBe(SERVICE_WINDOW_ACCEPT);
  expect(session.spentRefreshTokens.size).toBe(rotationsBefore + 1);
  const successor = session.refreshToken;
  // Tokens of an hour from the next rotation on, so that no window renews on its schedule later.
  service.sessions.accessTokenTtlSeconds = 3600;

  // The answer lands after 30 s: the window stores it before anyone renews again.
  const kept = async () => {
    if (session.revoked) return 'the service ended the session';
    const stored = await storedRefreshToken();
    if (stored !== successor) return 'waiting';
    return clientRefreshes().length === before + 1 ? 'stored from its own answer' : 'stored after another renewal';
  };
  await expect.poll(kept, { timeout: LATE_ANSWER_MS + 60_000 }).toBe('stored from its own answer');
  held.release();
  expect(await page.path()).toBe('/panel/chat');
  await waitForPanelOf(page, service, DEMO_ORGANIZATION);
});

test('a renewal of the main window that is never answered ends: the next need renews again and the person stays signed in', async () => {
  const { service, page } = desktop;
  // The service window's next rotation brings an hour's tokens; after it, only the main window's
  // requests that the service refuses start a renewal.
  const rotationsBefore = session.spentRefreshTokens.size;
  await expect.poll(() => session.spentRefreshTokens.size, { timeout: 150_000 }).toBeGreaterThan(rotationsBefore);
  await expect.poll(storedRefreshToken, { timeout: 60_000 }).toBe(session.refreshToken);

  service.faults.holdAnswerNext({ ...REFRESH, ms: NEVER_MS });
  const before = clientRefreshes().length;
  service.sessions.expireAccessToken(session.accessToken);
  await openReleaseNotes();
  await expect.poll(() => clientRefreshes().length, { timeout: 60_000 }).toBeGreaterThan(before);
  expect(clientRefreshes()[before]?.accept, 'the unanswered renewal is the main window’s').toBe(MAIN_WINDOW_ACCEPT);

  // While the renewal hangs every request of the main window is refused, the one for the
  // person's name too. Once it gave up, the next need renews again, and the service answers with
  // the session its unanswered rotation made: the release notes open, the name comes back.
  const person = personOf(service, DEMO_ORGANIZATION).fullName!;
  // Two pages in turn, so that each look is a page that asks the service afresh.
  const pages = ['هایلایت‌ها', 'تقویم'];
  let looks = 0;
  const bodyText = async () => (await desktop.client.executeScript('return document.body.innerText')) as string;
  const releaseNotesOpen = async () => {
    if (session.revoked) return 'the service ended the session';
    if ((await bodyText()).includes(RELEASE_NOTES[0]!.title)) return 'release notes';
    // A page under a sheet still open cannot be pressed: that look is lost.
    await pressEscape();
    const names = (await desktop.client.executeScript(
      "return [...document.querySelectorAll('[data-slot=\"app-rail\"] button')].map((button) => button.getAttribute('aria-label') ?? button.textContent)",
    )) as (string | null)[];
    const look = names.some((name) => name?.includes(person))
      ? openUserMenu(page, service, DEMO_ORGANIZATION).then(() => page.press(userMenuMessages.releaseNotes, '[role="menuitem"]'))
      : page.press(pages[looks++ % pages.length]!);
    await look.catch(() => undefined);
    return 'not yet';
  };
  await expect
    .poll(releaseNotesOpen, { timeout: RENEWAL_ANSWER_WAIT_MS + 80_000, interval: 5_000 })
    .toBe('release notes')
    .catch((error: unknown) => {
      throw new Error(`${String(error)}; the client's renewals: ${clientRefreshes().length - before}, rotations: ${session.spentRefreshTokens.size}`);
    });
  expect(clientRefreshes().length).toBeGreaterThan(before + 1);
  expect(session.revoked).toBe(false);
  await expect.poll(storedRefreshToken, { timeout: 30_000 }).toBe(session.refreshToken);
});
