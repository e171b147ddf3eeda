// The calendar in a real browser against the test service: a day note typed and left at once is
// saved and there after a reload, and shown on a return that comes before the month's notes are
// read again; a personal date marks its day with its emoji; the month of a date in the address is
// shown with that day selected.
import type { Page } from 'playwright-core';
import { beforeAll, expect, test, vi } from 'vitest';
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
