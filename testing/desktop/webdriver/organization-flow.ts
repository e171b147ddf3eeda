// Signing in to the demo organisations through the real pages, as a newcomer does.
import type { DemoOrganization } from '../../service/demo.ts';
import type { TestService } from '../../service/server.ts';
import type { DesktopPage } from './page.ts';

export const personOf = (service: TestService, organization: DemoOrganization) =>
  service.users.find((user) => user.email.endsWith(`@${organization.domain}`) && !user.mustChangePassword)!;

export async function signInOnWizard(page: DesktopPage, service: TestService, organization: DemoOrganization): Promise<void> {
  await page.fill('آدرس میزبان', organization.domain);
  await page.press('بررسی و ورود', 'button');
  await page.waitForText('برای اتصال به این سرور وارد حساب کاربری خود شوید');
  const person = personOf(service, organization);
  await page.fill('نام کاربری', person.email);
  await page.fill('رمز عبور', person.password);
  await page.press('ورود', 'button[type="submit"]');
}

// The panel of the organisation's person: the rail's user button carries the person's name.
export async function waitForPanelOf(page: DesktopPage, service: TestService, organization: DemoOrganization): Promise<void> {
  await page.waitForPath('/panel/chat');
  await page.named('[data-slot="app-rail"] button', personOf(service, organization).fullName!);
}

export async function openUserMenu(page: DesktopPage, service: TestService, organization: DemoOrganization): Promise<void> {
  await page.press(personOf(service, organization).fullName!, '[data-slot="app-rail"] button');
  await page.named('[role="menu"] *', 'سرورها');
}

export async function addOrganization(page: DesktopPage, service: TestService, from: DemoOrganization, added: DemoOrganization): Promise<void> {
  await openUserMenu(page, service, from);
  await page.press('افزودن سرور', 'button, [role="menuitem"]');
  await page.named('[role="dialog"] h2, [role="dialog"] [id]', 'افزودن سرور');
  await signInOnWizard(page, service, added);
  await waitForPanelOf(page, service, added);
}
