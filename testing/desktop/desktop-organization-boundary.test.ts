// In the real client, a person signs in only on their own organisation's page: the demo
// organisation's colleague is refused on the second organisation's, and nothing is filed under it.
import { expect, test, vi } from 'vitest';
import { sessionMessages } from '../../web/app/session/messages.ts';
import { SECOND_ORGANIZATION } from '../service/demo.ts';
import { desktopClientRun } from './webdriver/desktop-run.ts';
import { personOf, waitForPanelOf } from './webdriver/organization-flow.ts';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 60_000 });

const run = desktopClientRun();

test("the first organisation's colleague is refused on the second's page; its own person signs in", async () => {
  const { page, service } = run;
  await page.waitForPath('/auth/server-setup');
  await page.fill('آدرس میزبان', SECOND_ORGANIZATION.domain);
  await page.press('بررسی و ورود', 'button');
  await page.waitForText('برای اتصال به این سرور وارد حساب کاربری خود شوید');
  const colleague = service.users.find((user) => user.email === 'leila@demo.qiro.test')!;
  await page.fill('نام کاربری', colleague.email);
  await page.fill('رمز عبور', colleague.password);
  await page.press('ورود', 'button[type="submit"]');
  await page.waitForText(sessionMessages.wrongCredentials);
  expect(await page.storageKeys('qiro-desk.session')).toEqual([]);
  expect(service.sessions.sessionsOf(colleague.id)).toEqual([]);

  const own = personOf(service, SECOND_ORGANIZATION);
  await page.fill('نام کاربری', own.email);
  await page.fill('رمز عبور', own.password);
  await page.press('ورود', 'button[type="submit"]');
  await waitForPanelOf(page, service, SECOND_ORGANIZATION);
  expect(await page.storageKeys('qiro-desk.session')).toEqual([`qiro-desk.session:${SECOND_ORGANIZATION.domain}`]);
});
