// A running call as the other member sees it, in two browsers: the conversation's row and its
// header count the people in the call, from the start through a join to the last leave. The
// media rooms are the service's stand-in (calls-probe); the call is started and joined through
// the chat page's own buttons.
import type { Page } from 'playwright-core';
import { expect, test, vi } from 'vitest';
import { callMessages } from '../../web/app/calls/messages.ts';
import { toPersianDigits } from '../../web/app/format/digits.ts';
import { chatListMessages, chatPageMessages } from '../../web/app/chat/messages.ts';
import { twoPersonCall } from './harness/call-run.ts';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 180_000 });

const call = twoPersonCall({ sounds: ['incoming-call.mp3', 'ringtone.mp3'] });

const badge = (page: Page, where: 'row' | 'header', conversationId: string) =>
  (where === 'row' ? page.locator(`button[data-conversation-id="${conversationId}"]`) : page.locator('[data-slot="conversation-header"]')).locator('[data-slot="live-room-badge"]');

async function shownCount(page: Page, where: 'row' | 'header', conversationId: string): Promise<string | null> {
  const found = badge(page, where, conversationId);
  return (await found.count()) === 0 ? null : found.getAttribute('aria-label');
}

const inCall = (count: number) => chatListMessages.inCall(toPersianDigits(count));

test('the other member sees how many are in the call, in the list and the header, until the last one leaves', async () => {
  const [pageA, pageB] = [await call.signedIn(call.browsers[0], call.admin()), await call.signedIn(call.browsers[1], call.member())];
  const group = call.service.chat.store.createGroup(call.admin().id, { type: 'group', name: 'جلسه روزانه', memberIds: [call.member().id] });
  await Promise.all([pageA, pageB].map((page) => page.goto(`${call.service.origin}/panel/chat/${group.id}`)));
  const poll = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 15_000 });
  for (const page of [pageA, pageB]) {
    await page.locator(`button[data-conversation-id="${group.id}"]`).waitFor();
    await page.getByRole('button', { name: chatPageMessages.startCall }).waitFor();
    expect([await shownCount(page, 'row', group.id), await shownCount(page, 'header', group.id)]).toEqual([null, null]);
  }

  await pageA.getByRole('button', { name: chatPageMessages.startCall }).click();
  await pageA.getByTestId('call-dialog').waitFor();
  for (const where of ['row', 'header'] as const) await poll(() => shownCount(pageB, where, group.id)).toBe(inCall(1));
  await pageB.getByRole('button', { name: chatPageMessages.joinCall }).click();
  await pageB.getByTestId('call-dialog').waitFor();
  for (const page of [pageA, pageB]) for (const where of ['row', 'header'] as const) await poll(() => shownCount(page, where, group.id)).toBe(inCall(2));

  await pageA.getByRole('button', { name: callMessages.leaveCall }).click();
  await pageA.getByTestId('call-dialog').waitFor({ state: 'detached' });
  for (const page of [pageA, pageB]) for (const where of ['row', 'header'] as const) await poll(() => shownCount(page, where, group.id)).toBe(inCall(1));

  await pageB.getByRole('button', { name: callMessages.leaveCall }).click();
  for (const page of [pageA, pageB]) for (const where of ['row', 'header'] as const) await poll(() => shownCount(page, where, group.id)).toBeNull();
  await pageA.getByRole('button', { name: chatPageMessages.startCall }).waitFor();
});
