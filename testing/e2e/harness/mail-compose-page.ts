// Steps on the compose page that several mail files take the same way.
import type { Page } from 'playwright-core';
import { composeMessages } from '../../../web/app/mail/compose/messages.ts';

// Picks the person from the recipient field's search, as a person would, and closes the list.
export async function addressTo(page: Page, fullName: string): Promise<void> {
  await page.getByRole('combobox').filter({ hasText: composeMessages.toPlaceholder }).click();
  await page.getByPlaceholder('جستجو...').fill(fullName);
  await page.getByRole('option').filter({ hasText: fullName }).click();
  await page.keyboard.press('Escape');
}
