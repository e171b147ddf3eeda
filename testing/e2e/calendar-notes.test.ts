// The calendar in a real browser against the test service: a day note typed and left at once is
// saved and there after a reload, and shown on a return that comes before the month's notes are
// read again; a personal date marks its day with its emoji; the month of a date in the address is
// shown with that day selected. And a day note is never saved over a note the page has not seen,
// on every road that once did so.
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test, vi } from 'vitest';
import { calendarMessages as text } from '../../web/app/calendar/messages.ts';
import { gregorianKey, jalaliKey, jalaliMonthRange } from '../../web/app/calendar/jalali.ts';
import { bearerCall } from '../service/bearer-call.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { webAppRun } from './harness/web-app-run.ts';

const run = webAppRun();
let page: Page;
vi.setConfig({ testTimeout: 90_000 });

beforeAll(async () => {
  page = await run.openPage();
  await setUpServerAndSignIn(page, run.service.origin, run.service.users[0]!);
});

const me = () => run.service.users[0]!;
const editor = () => page.getByRole('textbox', { name: /ناحیه ویرایش متن/ });
const cell = (date: Date) => page.locator(`[data-day-key="${gregorianKey(date)}"]`);

test('a note typed and left at once is saved and shown after a reload', async () => {
  await page.goto(`${run.service.origin}/panel/calendar`);
  await editor().click();
  await page.keyboard.type('خرید نان');
  // Away at once, well inside the save delay.
  await page.locator('[data-rail-item="chat"]').click();
  await page.waitForURL(/\/panel\/chat/);
  await page.reload();
  await page.goto(`${run.service.origin}/panel/calendar`);
  await expect.poll(() => editor().textContent(), { timeout: 15_000 }).toBe('خرید نان');
  expect(await cell(new Date()).locator('xpath=..').locator('[data-note-dot]').count()).toBe(1);
});

test('a note saved while away is shown on a return before the month is read again, and more typing extends it', async () => {
  // A day of this month other than today, whose note the first test wrote.
  const { first } = jalaliMonthRange(new Date());
  const day = new Date(first);
  if (gregorianKey(day) === gregorianKey(new Date())) day.setDate(day.getDate() + 1);
  const storedNote = async () => {
    const key = gregorianKey(day);
    const answer = await bearerCall(run.service.origin, 'GET', `/v1/day-notes?from=${key}&to=${key}`, run.service.sessions.open(me().id).accessToken);
    return (answer.body as { items: { content: string }[] }).items[0]?.content ?? '';
  };
  await page.goto(`${run.service.origin}/panel/calendar?date=${jalaliKey(day)}`);
  await editor().click();
  await page.keyboard.type('جلسه');
  // The save on leaving is answered, then the month's notes are read again, slowly.
  run.service.faults.delayNext({ path: '/v1/day-notes', method: 'GET', ms: 4_000 });
  const readAgain = page.waitForRequest((request) => request.method() === 'GET' && new URL(request.url()).pathname === '/v1/day-notes');
  await page.locator('[data-rail-item="chat"]').click();
  await page.waitForURL(/\/panel\/chat/);
  await readAgain;
  await page.locator('[data-rail-item="calendar"]').click();
  await page.waitForURL(/\/panel\/calendar/);
  await cell(day).click();
  await expect.poll(() => editor().textContent(), { timeout: 15_000 }).toBe('جلسه');

  await editor().click();
  await page.keyboard.press('End');
  await page.keyboard.type(' فردا');
  await expect.poll(storedNote, { timeout: 15_000 }).toContain('فردا');
  expect(await storedNote()).toContain('جلسه فردا');
});

test('a date in the address opens its month with that day selected, and a personal date shows its emoji there', async () => {
  const next = new Date();
  next.setDate(next.getDate() + 40);
  await page.goto(`${run.service.origin}/panel/calendar?date=${jalaliKey(next)}`);
  await expect.poll(() => cell(next).locator('xpath=ancestor::td').getAttribute('aria-selected'), { timeout: 15_000 }).toBe('true');
  await cell(next).hover();
  await cell(next).locator('xpath=..').getByRole('button', { name: text.addPersonalDate }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('radio', { name: '🎂' }).click();
  await dialog.getByLabel(text.personalTitleLabel).fill('تولد سارا');
  await dialog.getByRole('button', { name: text.personalSubmitAdd }).click();
  await page.getByText(text.personalCreated).waitFor();
  await cell(next).locator('xpath=..').getByRole('button', { name: 'تولد سارا' }).waitFor();
  expect(run.guard.refused).toEqual([]);
  expect(run.pageErrors).toEqual([]);
});

describe('a day note is never saved over a note the page has not seen', () => {
  const SAVED = 'یادداشتِ ذخیره‌شده';
  // Each road edits its own day of the previous month, away from the days the tests above use.
  const dayOf = (offset: number) => {
    const { first } = jalaliMonthRange(new Date());
    const day = new Date(first);
    day.setDate(day.getDate() - 29);
    const previous = jalaliMonthRange(day).first;
    previous.setDate(previous.getDate() + offset);
    return previous;
  };
  const token = () => run.service.sessions.open(me().id).accessToken;
  const putNote = async (day: Date, content: string) => {
    const answer = await bearerCall(run.service.origin, 'PUT', `/v1/day-notes/${gregorianKey(day)}`, token(), { content });
    expect(answer.status).toBe(200);
  };
  const storedNote = async (day: Date) => {
    const key = gregorianKey(day);
    const answer = await bearerCall(run.service.origin, 'GET', `/v1/day-notes?from=${key}&to=${key}`, token());
    return (answer.body as { items: { content: string }[] }).items[0]?.content ?? '';
  };
  const editorOf = (on: Page) => on.getByRole('textbox', { name: /ناحیه ویرایش متن/ });
  const openDay = async (on: Page, day: Date, showing?: string) => {
    await on.goto(`${run.service.origin}/panel/calendar?date=${jalaliKey(day)}`);
    if (showing !== undefined) await expect.poll(() => editorOf(on).textContent(), { timeout: 15_000 }).toContain(showing);
  };
  const typeAtEnd = async (on: Page, words: string) => {
    await editorOf(on).click();
    await on.keyboard.press('Control+End');
    await on.keyboard.type(words);
  };
  const monthRead = (on: Page, from: Date) =>
    on.waitForResponse((response) => {
      const url = new URL(response.url());
      return response.request().method() === 'GET' && url.pathname === '/v1/day-notes' && url.searchParams.get('from') === gregorianKey(from);
    });
  const nextMonthOf = (day: Date) => {
    const last = jalaliMonthRange(day).last;
    last.setDate(last.getDate() + 1);
    return last;
  };
  // The next month's notes answered, the pane still naming the day.
  const openDayThenNextMonth = async (day: Date) => {
    await openDay(page, day, SAVED);
    const next = monthRead(page, nextMonthOf(day));
    await page.getByRole('button', { name: text.nextMonth }).click();
    await next;
  };
  const saveAnswered = (on: Page) => on.waitForResponse((response) => response.request().method() === 'PUT' && new URL(response.url()).pathname.startsWith('/v1/day-notes/'));

  // Each road ends with the words that must all be in the stored note.
  const ROADS: [string, (day: Date) => Promise<string[]>][] = [
    [
      'the person moves to the next month, the pane still naming the day',
      async (day) => {
        await openDayThenNextMonth(day);
        await typeAtEnd(page, ' ماه‌بعد');
        return [SAVED, 'ماه‌بعد'];
      },
    ],
    [
      'the person moves to the next month and back',
      async (day) => {
        await openDayThenNextMonth(day);
        await page.getByRole('button', { name: text.previousMonth }).click();
        await cell(day).waitFor();
        await typeAtEnd(page, ' رفت‌وبرگشت');
        return [SAVED, 'رفت‌وبرگشت'];
      },
    ],
    [
      'the notes could not be read, and the editor works beside the red line',
      async (day) => {
        run.service.faults.answerNext({ path: '/v1/day-notes', method: 'GET', times: 1_000, body: '<!doctype html><p>portal</p>', contentType: 'text/html' });
        await openDay(page, day);
        await page.getByText(text.notesFailed).waitFor();
        const firstSave = saveAnswered(page);
        await typeAtEnd(page, 'بی‌خبر');
        await firstSave;
        run.service.faults.clear();
        await typeAtEnd(page, ' سپس');
        return [SAVED, 'بی‌خبر', 'سپس'];
      },
    ],
    [
      'the window comes back to the front after the note was changed elsewhere',
      async (day) => {
        await openDay(page, day, SAVED);
        await putNote(day, `<p>${SAVED}</p><p>از دستگاه دیگر</p>`);
        await page.evaluate(() => window.dispatchEvent(new Event('focus')));
        await expect.poll(() => editorOf(page).textContent(), { timeout: 15_000 }).toContain('از دستگاه دیگر');
        await typeAtEnd(page, ' برگشتم');
        return [SAVED, 'از دستگاه دیگر', 'برگشتم'];
      },
    ],
    [
      'two tabs edit the same day',
      async (day) => {
        const second = await run.openPage();
        try {
          await openDay(page, day, SAVED);
          await openDay(second, day, SAVED);
          await typeAtEnd(page, ' برگه‌اول');
          await expect.poll(() => storedNote(day), { timeout: 15_000 }).toContain('برگه‌اول');
          await typeAtEnd(second, ' برگه‌دوم');
          await expect.poll(() => storedNote(day), { timeout: 15_000 }).toContain('برگه‌دوم');
          // The later tab shows both texts, as the service holds them.
          await expect.poll(() => editorOf(second).textContent(), { timeout: 15_000 }).toContain('برگه‌اول');
        } finally {
          await second.close();
        }
        return [SAVED, 'برگه‌اول', 'برگه‌دوم'];
      },
    ],
    [
      'the page is reloaded within the save delay, after the note was changed elsewhere',
      async (day) => {
        await openDay(page, day, SAVED);
        await putNote(day, `<p>${SAVED}</p><p>از جای دیگر</p>`);
        const accept = (dialog: { accept(): Promise<void> }) => void dialog.accept();
        page.on('dialog', accept);
        await typeAtEnd(page, ' پیش‌ازبارگذاری');
        await page.reload();
        page.off('dialog', accept);
        await expect.poll(() => storedNote(day), { timeout: 15_000 }).toContain('پیش‌ازبارگذاری');
        return [SAVED, 'از جای دیگر', 'پیش‌ازبارگذاری'];
      },
    ],
  ];

  test.each(ROADS.map(([name, road], index) => [name, road, index] as const))('%s: the stored note keeps every text', async (_name, road, index) => {
    const day = dayOf(index + 3);
    await putNote(day, `<p>${SAVED}</p>`);
    const words = await road(day);
    const last = words[words.length - 1]!;
    await expect.poll(() => storedNote(day), { timeout: 15_000 }).toContain(last);
    const stored = await storedNote(day);
    for (const word of words) expect(stored).toContain(word);
    // And the page that typed last shows what the service holds.
    await openDay(page, day, last);
    for (const word of words) expect(await editorOf(page).textContent()).toContain(word);
    run.service.faults.clear();
  });

  test('no page threw', () => {
    expect(run.pageErrors).toEqual([]);
  });
});
