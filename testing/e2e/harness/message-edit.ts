// Editing a sent message through its menu, the way a person does it.
import type { Locator } from 'playwright-core';
import { expect } from 'vitest';
import { messageListMessages as text } from '../../../web/app/chat/messages.ts';

// Selects once the editor holds the message and has the caret, not before: its own focus on
// opening the edit can move the caret to the end.
export async function editMessageTo(view: Locator, messageId: string, from: string, to: string): Promise<void> {
  const page = view.page();
  await view.locator(`[data-message-id="${messageId}"]`).click({ button: 'right' });
  await page.getByRole('menuitem', { name: text.edit }).click();
  const editor = view.locator('[data-slot="composer-editor"]');
  await editor.click();
  await editor.getByText(from).waitFor();
  await expect.poll(() => editor.evaluate((element) => element.contains(document.activeElement))).toBe(true);
  await page.keyboard.press('Control+A');
  await expect.poll(() => page.evaluate(() => document.getSelection()?.toString())).toBe(from);
  await page.keyboard.type(to);
  await page.keyboard.press('Enter');
}
