// A caller who is gone without hanging up, seen by the person they rang, both on the real chat
// page: once the caller's media room fails to connect, or once the caller's tab dies mid-ring and
// its room goes silent, the ring stops, the conversation no longer offers to join, and the badge
// of people in the call goes. Each page's room is the service's stand-in (calls-probe).
import type { Page } from 'playwright-core';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { callMessages } from '../../web/app/calls/messages.ts';
import { chatListMessages, chatPageMessages } from '../../web/app/chat/messages.ts';
import { toPersianDigits } from '../../web/app/format/digits.ts';
import { callServiceOf, DEFAULT_MEDIA_LAPSE_SECONDS, DEFAULT_RING_SECONDS } from '../service/areas/calls.ts';
import { twoPersonCall } from './harness/call-run.ts';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 180_000 });

const call = twoPersonCall({ sounds: ['incoming-call.mp3', 'ringtone.mp3'] });
const { admin: caller, member: callee, signedIn } = call;
const calls = () => callServiceOf(call.service.chat);

// A ring that could end by itself would hide what the test is after.
const LONG_RING_SECONDS = 600;
afterEach(() => {
  calls().ringSeconds = DEFAULT_RING_SECONDS;
  calls().mediaLapseSeconds = DEFAULT_MEDIA_LAPSE_SECONDS;
});

// The ring dialog is modal, so the page behind it is hidden from the accessibility tree.
const offer = (page: Page, label: string) => page.getByRole('button', { name: label, includeHidden: true });
const badges = (page: Page, people: number) => page.getByRole('img', { name: chatListMessages.inCall(toPersianDigits(people)), includeHidden: true });
const ringOf = (page: Page) => page.getByRole('dialog', { name: callMessages.incomingTitle });

// Both people on the group's page; the caller presses the call button; the callee is rung and
// is offered to join a call of one person.
async function callerRings(name: string): Promise<{ pageA: Page; pageB: Page; conversationId: string }> {
  const [pageA, pageB] = [await signedIn(call.browsers[0], caller()), await signedIn(call.browsers[1], callee())];
  const group = call.service.chat.store.createGroup(caller().id, { type: 'group', name, memberIds: [callee().id] });
  for (const page of [pageA, pageB]) await page.goto(`${call.service.origin}/panel/chat/${group.id}`);
  await offer(pageA, chatPageMessages.startCall).click();
  await ringOf(pageB).waitFor({ timeout: 30_000 });
  await offer(pageB, chatPageMessages.joinCall).waitFor();
  await expect.poll(() => badges(pageB, 1).count(), { timeout: 10_000 }).toBeGreaterThan(0);
  return { pageA, pageB, conversationId: group.id };
}

async function calleeSeesNoCall(pageB: Page, conversationId: string): Promise<void> {
  await ringOf(pageB).waitFor({ state: 'detached', timeout: 30_000 });
  await offer(pageB, chatPageMessages.startCall).waitFor({ timeout: 10_000 });
  expect(await offer(pageB, chatPageMessages.joinCall).count()).toBe(0);
  await expect.poll(() => badges(pageB, 1).count(), { timeout: 10_000 }).toBe(0);
  expect(calls().roomOf(conversationId)).toBeUndefined();
}

describe('a caller who is gone', () => {
  test("whose media room never connects leaves the call: the callee's ring, join offer and badge end", async () => {
    calls().ringSeconds = LONG_RING_SECONDS;
    // Only the caller's own leave can end this call, not the service noticing a silent room.
    calls().mediaLapseSeconds = LONG_RING_SECONDS;
    const pageA = await signedIn(call.browsers[0], caller());
    // The caller's media room stays unanswered until the callee has been seen ringing, then fails.
    let answer!: () => void;
    const seenRinging = new Promise<void>((resolve) => (answer = resolve));
    await pageA.route('**/test-media/room**', async (route) => {
      await seenRinging;
      await route.abort('connectionrefused');
    });
    try {
      const rang = callerRings('تماس بی‌اتصال');
      const { pageB, conversationId } = await rang.finally(answer);
      const notice = pageA.getByTestId('call-exit-notice');
      await notice.getByText(callMessages.exit.lost.title).waitFor({ timeout: 30_000 });
      await calleeSeesNoCall(pageB, conversationId);
      await notice.getByRole('button', { name: callMessages.ok }).click();
    } finally {
      await pageA.unrouteAll({ behavior: 'ignoreErrors' });
    }
  });

  // Last: the caller's page does not come back.
  test('whose tab dies mid-ring, with no leave sent, is dropped by the service: the callee stops ringing', async () => {
    calls().ringSeconds = LONG_RING_SECONDS;
    calls().mediaLapseSeconds = 3;
    const { pageA, pageB, conversationId } = await callerRings('تماس رهاشده');
    // The caller's room is connected and ringing out before the tab goes.
    await pageA.getByTestId('call-status').getByText(callMessages.status.ringing).waitFor({ timeout: 30_000 });
    const crashed = pageA.waitForEvent('crash');
    const devtools = await pageA.context().newCDPSession(pageA);
    void devtools.send('Page.crash').catch(() => undefined);
    await crashed;
    await calleeSeesNoCall(pageB, conversationId);
    await pageA.close();
  });
});
