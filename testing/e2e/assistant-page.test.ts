// The assistant page in a real browser: a request joins the queue, the reasoning indicator runs
// while it waits, and the fixed answer appears after five to six seconds; the session is named
// by its request and listed in the side panel.
import type { Page } from 'playwright-core';
import { beforeAll, expect, test, vi } from 'vitest';
import { assistantMessages as text } from '../../web/app/assistant/messages.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { webAppRun } from './harness/web-app-run.ts';

const run = webAppRun();
let page: Page;
vi.setConfig({ testTimeout: 90_000 });

beforeAll(async () => {
  page = await run.openPage();
  await setUpServerAndSignIn(page, run.service.origin, run.service.users[0]!);
});

test('a request is answered after the reasoning indicator, and its session is named by it', async () => {
  await page.locator('[data-rail-item="assistant"]').click();
  await page.getByText(text.noSessionTitle).waitFor();
  await page.locator('[data-slot="panel-content"]').getByRole('button', { name: text.newSession }).click();
  await page.waitForURL(/\/panel\/assistant\/[0-9a-f-]{36}$/);
  await page.getByText(text.welcomeTitle).waitFor();

  const box = page.getByRole('textbox', { name: text.promptLabel });
  await box.fill('   ');
  expect(await page.getByRole('button', { name: text.enqueue }).isDisabled()).toBe(true);
  await box.fill('جلسهٔ فردا را یادآوری کن');
  const asked = Date.now();
  await box.press('Enter');

  await page.getByRole('img', { name: text.reasoning }).waitFor();
  expect(await page.getByRole('button', { name: text.stop }).isVisible()).toBe(true);
  await page.locator('[data-slot="assistant-reply"]').waitFor({ timeout: 10_000 });
  const waited = Date.now() - asked;
  expect(waited).toBeGreaterThanOrEqual(4900);
  expect(await page.locator('[data-slot="assistant-reply"]').textContent()).toBe(text.answer);
  expect(await page.getByRole('img', { name: text.reasoning }).count()).toBe(0);
  await page.getByRole('button', { name: text.enqueue }).waitFor();
  await page.getByRole('button', { name: 'جلسهٔ فردا را یادآوری کن' }).waitFor();
  expect(run.guard.refused).toEqual([]);
  expect(run.pageErrors).toEqual([]);
});
