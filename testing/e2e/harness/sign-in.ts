// A person's way in on empty storage: the server setup with the demo organisation's domain, then
// the password form, ending on the chat panel.
import type { Page } from 'playwright-core';
import { expect } from 'vitest';
import { DEMO_ORGANIZATION } from '../../service/demo.ts';

export async function setUpServerAndSignIn(page: Page, origin: string, person: { email: string; password: string }): Promise<void> {
  await page.goto(`${origin}/`);
  await page.waitForURL(/\/auth\/server-setup$/);
  await page.getByRole('heading', { name: 'اتصال به سرور' }).waitFor();
  await page.getByLabel('آدرس میزبان').fill(`https://${DEMO_ORGANIZATION.domain.toUpperCase()}/some/path`);
  await page.getByRole('button', { name: 'بررسی و ورود' }).click();
  await page.getByText('برای اتصال به این سرور وارد حساب کاربری خود شوید').waitFor();
  expect(await page.getByText(DEMO_ORGANIZATION.domain, { exact: true }).isVisible()).toBe(true);
  await submitPasswordForm(page, person);
  await page.waitForURL(/\/panel\/chat$/);
}

// The password form of an organisation already set up; the caller waits for where it lands.
export async function submitPasswordForm(page: Page, person: { email: string; password: string }): Promise<void> {
  await page.getByRole('textbox', { name: 'نام کاربری' }).fill(person.email);
  await page.getByLabel('رمز عبور', { exact: true }).fill(person.password);
  await page.getByRole('button', { name: 'ورود', exact: true }).click();
}
