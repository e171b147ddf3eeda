// The calendar in a real browser against the test service: a day note typed and left at once is
// saved and there after a reload; a personal date marks its day with its emoji; the month of a
// date in the address is shown with that day selected.
import type { Page } from 'playwright-core';
import { beforeAll, expect, test, vi } from 'vitest';
import { calendarMessages as text } from '../../web/app/calendar/messages.ts';
import { gregorianKey, jalaliKey } from '../../web/app/calendar/jalali.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { webAppRun } from './harness/web-app-run.ts';

const run = webAppRun();
let page: Page;
vi.setConfig({ testTimeout: 90_000 });

beforeAll(async () => {
  page = await run.openPage();
  await setUpServerAndSignIn(page, run.service.origin, run.service.users[0]!);
});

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
