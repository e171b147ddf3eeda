// A call between two people in two browsers against the test service: the ring, its sound, the
// answer, each other's tiles, a muted microphone, a leave, and a ring nobody answers. No media
// service exists here, so each page's room is the service's stand-in (calls-probe), and the
// microphone and camera are Chromium's fake devices.
import type { Page } from 'playwright-core';
import { describe, expect, test, vi } from 'vitest';
import { callMessages } from '../../web/app/calls/messages.ts';
import { callServiceOf, DEFAULT_RING_SECONDS } from '../service/areas/calls.ts';
import { twoPersonCall } from './harness/call-run.ts';

// Every media element the page plays or pauses, so a test can tell which sounds are playing.
function recordSounds() {
  const played: HTMLMediaElement[] = [];
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
    if (!played.includes(this)) played.push(this);
    return play.call(this);
  };
  (window as unknown as { playingSounds: () => string[] }).playingSounds = () =>
    played.filter((element) => !element.paused && element.currentSrc && !element.currentSrc.startsWith('data:')).map((element) => element.currentSrc.split('/').pop()!);
}

vi.setConfig({ testTimeout: 90_000, hookTimeout: 180_000 });

const call = twoPersonCall({ sounds: ['incoming-call.mp3', 'ringtone.mp3'], everyPage: [recordSounds] });
const { admin: caller, member: callee, signedIn } = call;

// A join loads the call's code and connects before anything shows.
const poll = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 10_000 });
const sounds = (page: Page) => page.evaluate(() => (window as unknown as { playingSounds: () => string[] }).playingSounds());
const tiles = (page: Page) => page.getByTestId('call-dialog').locator('[data-testid="participant-tile"], [data-testid="stage-tile"]');
const tileOf = (page: Page, identity: string) => page.getByTestId('call-dialog').locator(`[data-identity="${identity}"]`);

describe('a call between two people', () => {
  test('B hears the ring and answers; both see each other; A mutes and B sees it; B leaves and A is alone', async () => {
    const [pageA, pageB] = [await signedIn(call.browsers[0], caller()), await signedIn(call.browsers[1], callee())];
    const group = call.service.chat.store.createGroup(caller().id, { type: 'group', name: 'تیم تماس', memberIds: [callee().id] });

    await pageA.evaluate(([id, name]) => window.callsProbe!.call(id!, name!), [group.id, group.name]);
    const ring = pageB.getByRole('dialog', { name: callMessages.incomingTitle });
    await ring.waitFor();
    await ring.getByText('کاربر نمونه', { exact: true }).waitFor();
    await poll(() => sounds(pageB)).toEqual(['incoming-call.mp3']);
    await poll(() => pageA.getByTestId('call-status').textContent()).toBe(callMessages.status.ringing);
    await poll(() => sounds(pageA)).toEqual(['ringtone.mp3']);

    await ring.getByRole('button', { name: callMessages.answer }).click();
    await ring.waitFor({ state: 'detached' });
    expect(await sounds(pageB)).toEqual([]);
    for (const page of [pageA, pageB]) {
      // A tile can be counted a moment before it has its place and size.
      await poll(() => tiles(page).count()).toBe(2);
      await poll(() => tileOf(page, caller().id).isVisible()).toBe(true);
      await poll(() => tileOf(page, callee().id).isVisible()).toBe(true);
    }
    await poll(() => pageA.getByTestId('call-status').count()).toBe(0);
    await poll(() => sounds(pageA)).toEqual([]);
    await poll(() => tileOf(pageB, caller().id).getByTestId('muted-mark').count()).toBe(0);

    await pageA.getByRole('button', { name: callMessages.muteMicrophone }).click();
    await pageA.getByRole('button', { name: callMessages.unmuteMicrophone }).waitFor();
    await poll(() => tileOf(pageB, caller().id).getByTestId('muted-mark').count()).toBe(1);
    expect(await tileOf(pageB, callee().id).getByTestId('muted-mark').count()).toBe(0);

    await pageB.getByRole('button', { name: callMessages.leaveCall }).click();
    await pageB.getByTestId('call-dialog').waitFor({ state: 'detached' });
    expect(await pageB.getByTestId('call-exit-notice').count()).toBe(0);
    await poll(() => tiles(pageA).count()).toBe(1);
    await poll(() => tileOf(pageA, caller().id).getByText(callMessages.you).isVisible()).toBe(true);

    await pageA.getByRole('button', { name: callMessages.leaveCall }).click();
    await poll(() => callServiceOf(call.service.chat).roomOf(group.id)).toBeUndefined();
  });

  test('a ring nobody answers ends at its expiry on both sides', async () => {
    const calls = callServiceOf(call.service.chat);
    calls.ringSeconds = 6;
    try {
      const [pageA, pageB] = [await signedIn(call.browsers[0], caller()), await signedIn(call.browsers[1], callee())];
      const group = call.service.chat.store.createGroup(caller().id, { type: 'group', name: 'بی‌پاسخ', memberIds: [callee().id] });
      await pageA.evaluate(([id, name]) => window.callsProbe!.call(id!, name!), [group.id, group.name]);
      const ring = pageB.getByRole('dialog', { name: callMessages.incomingTitle });
      await ring.waitFor();
      await poll(() => ring.getByText(/ثانیه تا پایان زنگ$/).first().textContent()).toMatch(/^[۱-۶] ثانیه تا پایان زنگ$/);
      const started = Date.now();
      // Far sooner than a ring of the default length would end.
      await ring.waitFor({ state: 'detached', timeout: 15_000 });
      expect(Date.now() - started).toBeLessThan(DEFAULT_RING_SECONDS * 1000 - 10_000);
      expect(await sounds(pageB)).toEqual([]);
      await poll(() => pageA.getByTestId('call-status').textContent()).toBe(callMessages.status.unanswered);
      await poll(() => sounds(pageA)).toEqual([]);
      await pageA.getByRole('button', { name: callMessages.leaveCall }).click();
    } finally {
      calls.ringSeconds = DEFAULT_RING_SECONDS;
    }
  });
});
