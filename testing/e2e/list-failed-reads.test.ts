// Every screen that reads a list tells a read that failed from an empty answer: with the list's
// answer cut off, a portal's HTML page, 9 MiB of JSON, a 500 or no answer at all, the screen says
// it could not load and why, and its retry brings back what is there (the seeded event, note,
// board, person...), where it once showed "nothing here".
import type { Locator, Page, Request } from 'playwright-core';
import { beforeAll, describe, expect, test, vi } from 'vitest';
import { adminMessages } from '../../web/app/admin/messages.ts';
import { accountSecurityMessages } from '../../web/app/account-security/messages.ts';
import { calendarMessages } from '../../web/app/calendar/messages.ts';
import { dateForms, jalaliKey, partsOf } from '../../web/app/calendar/jalali.ts';
import { driveMessages } from '../../web/app/drive/messages.ts';
import { highlightsMessages } from '../../web/app/highlights/messages.ts';
import { kitMessages } from '../../web/app/kit/messages.ts';
import { templatePageMessages as templatesMessages } from '../../web/app/mail/templates/messages.ts';
import { notificationListMessages } from '../../web/app/notification-list/messages.ts';
import { peopleMessages } from '../../web/app/people/messages.ts';
import { STICKY_NOTE_DEFAULT_SIZE } from '../../web/app/sticky-notes/contracts.ts';
import { stickyNoteMessages } from '../../web/app/sticky-notes/messages.ts';
import { DEFAULT_NOTE_COLORS } from '../../web/app/sticky-notes/palette.ts';
import { userMenuMessages } from '../../web/app/user-menu/messages.ts';
import { whiteboardMessages } from '../../web/app/whiteboard/messages.ts';
import { composeMessages } from '../../web/app/mail/compose/messages.ts';
import { bearerCall } from '../service/bearer-call.ts';
import { RELEASE_NOTES } from '../service/areas/changelog.ts';
import { breakReads, forgetSavedAnswers, WHY_IT_FAILED, type BrokenAnswer } from './harness/broken-answers.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { webAppRun } from './harness/web-app-run.ts';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });
const SLOW = { timeout: 30_000 };
const run = webAppRun();
let page: Page;

const me = () => run.service.users[0]!;
const colleague = () => run.service.users[1]!;
const token = () => run.service.sessions.open(me().id).accessToken;
const seeded = { alertId: '', groupName: '' };

async function make(path: string, body: unknown): Promise<{ id: string }> {
  const answer = await bearerCall(run.service.origin, 'POST', path, token(), body);
  expect(answer.status, path).toBeLessThan(300);
  return answer.body as { id: string };
}

const SEEN = {
  event: 'رویداد دیده‌شدنی',
  personal: 'تاریخ دیده‌شدنی',
  note: 'نوت دیده‌شدنی',
  boardFolder: 'پوشه بوم دیده‌شدنی',
  board: 'بوم بدون عنوان',
  driveFolder: 'پوشه درخت دیده‌شدنی',
  highlight: 'هایلایت دیده‌شدنی',
  template: 'قالب دیده‌شدنی',
  key: 'کلید دیده‌شدنی',
};

beforeAll(async () => {
  const today = dateForms(new Date());
  await make('/v1/calendar/events', { title: SEEN.event, isHoliday: false, reoccur: false, ...today });
  await make('/v1/calendar/personal-events', { title: SEEN.personal, reoccur: false, description: null, emoji: '🎂', ...today });
  await make('/v1/sticky-notes', { body: `<p>${SEEN.note}</p>`, colors: DEFAULT_NOTE_COLORS, position: { x: 40, y: 40 }, size: { ...STICKY_NOTE_DEFAULT_SIZE } });
  await make('/v1/whiteboard-folders', { name: SEEN.boardFolder, parentId: null });
  await make('/v1/whiteboards', { timezone: 'Asia/Tehran', content: {}, folderId: null });
  await make('/v1/drive/folders', { parentId: null, name: SEEN.driveFolder });
  const groups = (await bearerCall(run.service.origin, 'GET', '/v1/groups', token())).body as { items: { id: string; name: string }[] };
  seeded.groupName = groups.items[0]!.name;
  await make('/v1/admin/highlights', { name: SEEN.highlight, color: '#3b82f6', icon: 'bell', sortOrder: 1, isActive: true, groupIds: groups.items.map((group) => group.id) });
  await make('/v1/templates', { title: SEEN.template, category: null, description: null, content: '<p>متن قالب</p>' });
  await make('/v1/api-keys', { name: SEEN.key, description: null, permissions: ['admin'] });
  seeded.alertId = run.service.notificationSettings.addAlert(me().id, { kind: 'chat.group.invited', target: { type: 'alert-list' }, title: 'دعوت', excerpt: 'دعوت دیده‌شدنی' }).id;
  page = await run.openPage();
  await setUpServerAndSignIn(page, run.service.origin, me());
});

const sidebar = (on: Page) => on.locator('[data-slot="area-sidebar-frame"]:visible');

interface Screen {
  name: string;
  path: string;
  address: string;
  title: string;
  // What the screen shows once the real answer comes.
  shown: (on: Page) => Locator;
  // Where its notice is, when another screen on the page reads the same list.
  scope?: (on: Page) => Locator;
  // Steps after the page is open that bring the list into view.
  open?: (on: Page) => Promise<void>;
  kinds: BrokenAnswer[];
}

// The calendar and the sticky notes once showed "nothing" on each of these; every other screen
// reads through the same rule and is walked with two of them.
const ALL: BrokenAnswer[] = ['cut off', 'an HTML page', '9 MiB', 'a 500', 'no answer'];
const jalaliYear = () => String(partsOf(new Date()).year);

const screen = (name: string, path: string, address: string, title: string, shown: Screen['shown'], kinds: BrokenAnswer[], more: Partial<Screen> = {}): Screen => ({
  name, path, address, title, shown, kinds, ...more,
});
const events = () => `/v1/calendar/events/year/${jalaliYear()}`;
const openReleaseNotes = async (on: Page) => {
  await on.locator('[data-slot="app-rail"]').getByRole('button', { name: me().fullName! }).click();
  await on.getByRole('menuitem', { name: /تغییرات نسخه/ }).click();
};

// prettier-ignore
const SCREENS: Screen[] = [
  screen("the calendar's month lists", events(), '/panel/calendar', calendarMessages.eventsFailed,
    (on) => on.getByRole('region', { name: calendarMessages.orgEventsHeading }).getByText(SEEN.event), ALL, { scope: (on) => on.getByRole('region', { name: calendarMessages.pageLabel }) }),
  screen("the calendar's upcoming dates", events(), `/panel/calendar?date=${jalaliKey(new Date())}`, calendarMessages.eventsFailed, (on) => sidebar(on).getByText(SEEN.event), ALL, { scope: sidebar }),
  screen("the calendar's personal dates", `/v1/calendar/personal-events/year/${jalaliYear()}`, '/panel/calendar', calendarMessages.personalFailed, (on) => on.getByRole('button', { name: SEEN.personal }), ['an HTML page', 'a 500']),
  screen('the sticky-note board', '/v1/sticky-notes', '/panel/sticky-note', stickyNoteMessages.listFailed,
    (on) => on.getByTestId('sticky-note-board').getByText(SEEN.note), ALL, { scope: (on) => on.getByTestId('sticky-note-board') }),
  screen('the sticky-note side panel', '/v1/sticky-notes', '/panel/sticky-note', stickyNoteMessages.listFailed, (on) => sidebar(on).getByText(SEEN.note), ALL, { scope: sidebar }),
  screen('the whiteboard list', '/v1/whiteboards', '/panel/whiteboard', whiteboardMessages.listLoadFailed, (on) => on.getByText(SEEN.board), ['cut off', 'no answer']),
  screen("the whiteboards' folder tree", '/v1/whiteboard-folders', '/panel/whiteboard', whiteboardMessages.foldersFailed, (on) => sidebar(on).getByText(SEEN.boardFolder), ['9 MiB', 'a 500'], { scope: sidebar }),
  screen("the drive's folder tree", '/v1/drive/nodes', '/panel/files', driveMessages.treeFailed, (on) => sidebar(on).getByText(SEEN.driveFolder), ['an HTML page', 'no answer'], { scope: sidebar }),
  screen('the highlights', '/v1/highlights', '/panel/highlights', highlightsMessages.highlightsUnavailable, (on) => sidebar(on).getByText(SEEN.highlight), ['cut off', 'a 500'], { scope: sidebar }),
  screen("the highlights' administration", '/v1/admin/highlights', '/account/highlights', highlightsMessages.highlightsUnavailable, (on) => on.getByRole('table').getByText(SEEN.highlight), ['9 MiB', 'no answer']),
  screen('the users administration', '/v1/admin/users', '/account/users', adminMessages.usersLoadFailed, (on) => on.locator(`[data-user-email="${colleague().email}"]`), ['an HTML page', 'a 500']),
  screen('the groups administration', '/v1/groups', '/account/groups', adminMessages.groupsLoadFailed, (on) => on.locator(`[data-group-name="${seeded.groupName}"]`), ['cut off', '9 MiB']),
  screen('the templates', '/v1/templates', '/account/templates', templatesMessages.loadFailed, (on) => on.getByText(SEEN.template), ['a 500', 'no answer']),
  screen('the API keys', '/v1/api-keys', '/account/api-keys', accountSecurityMessages.keysLoadFailed, (on) => on.getByText(SEEN.key), ['an HTML page', 'cut off']),
  screen('the notification list', '/v1/notifications/me/alerts', '/panel/chat', notificationListMessages.loadFailed, (on) => on.locator(`[data-alert-id="${seeded.alertId}"]`), ['9 MiB', 'a 500'],
    { open: async (on) => on.locator('[data-slot="notification-bell"]:visible').first().click() }),
  screen('the release notes', '/v1/changelog', '/panel/chat', userMenuMessages.releaseNotesFailed,
    (on) => on.getByRole('dialog', { name: userMenuMessages.releaseNotesTitle }).getByText(RELEASE_NOTES[0]!.title), ['cut off', 'no answer'], { open: openReleaseNotes }),
  screen("the compose page's people", '/v1/users', '/panel/compose', peopleMessages.usersLoadFailed, (on) => on.getByRole('option').filter({ hasText: colleague().fullName! }), ['an HTML page', '9 MiB'],
    { open: async (on) => on.getByRole('combobox').filter({ hasText: composeMessages.toPlaceholder }).click() }),
];

// The page's reads of a path still unanswered.
function readsInFlight(on: Page, path: string) {
  const open = new Set<Request>();
  const ours = (request: Request) => new URL(request.url()).pathname === path;
  const sent = (request: Request) => void (ours(request) && open.add(request));
  const done = (request: Request) => void open.delete(request);
  on.on('request', sent);
  on.on('requestfinished', done);
  on.on('requestfailed', done);
  return {
    count: () => open.size,
    stop: () => {
      on.off('request', sent);
      on.off('requestfinished', done);
      on.off('requestfailed', done);
    },
  };
}

const CASES = SCREENS.flatMap((screen) => screen.kinds.map((kind) => [screen.name, kind, screen] as const));

describe('a failed read is told apart from an empty list', () => {
  test.each(CASES)('%s, %s: the screen says why, and its retry brings the list', async (_name, kind, screen) => {
    await forgetSavedAnswers(page, run.service.origin);
    run.service.faults.clear();
    breakReads(run.service.faults, kind, screen.path);
    const reads = readsInFlight(page, screen.path);
    await page.goto(`${run.service.origin}${screen.address}`);
    await screen.open?.(page);
    const failed = (screen.scope?.(page) ?? page.locator('body')).locator('[data-slot="load-failed"]:visible', { hasText: screen.title }).first();
    await failed.waitFor(SLOW);
    expect(await failed.textContent()).toContain(WHY_IT_FAILED[kind]);
    // A part of the page that appears later reads the list again, once: healed before it has, the
    // page would mend itself and the retry go untried.
    await expect.poll(async () => reads.count() === 0 && (await failed.isVisible()), SLOW).toBe(true);
    reads.stop();
    run.service.faults.clear();
    await failed
      .getByRole('button', { name: kitMessages.loadFailedRetry })
      .click(SLOW)
      .catch(async (error: unknown) => {
        // Read again by a part of the page that came late, after the service was mended.
        if (!(await screen.shown(page).first().isVisible())) throw error;
      });
    await screen.shown(page).first().waitFor(SLOW);
    await failed.waitFor({ state: 'detached', ...SLOW });
  });

  test('no page threw', () => {
    expect(run.pageErrors).toEqual([]);
  });
});
