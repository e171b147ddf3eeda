// Raised hands, emotes and the in-page mini view of a call between two people in two browsers
// against the test service. The media rooms are the service's stand-in (calls-probe), which
// also carries the participants' attributes and data messages; the devices are Chromium's fakes.
import type { Page } from 'playwright-core';
import { describe, expect, test, vi } from 'vitest';
import { callMessages } from '../../web/app/calls/messages.ts';
import { thenEverybodyLeaves, twoPersonCall } from './harness/call-run.ts';

// Every sound the page starts, by file name.
function recordSounds() {
  const started: string[] = [];
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
    const name = (this.currentSrc || this.src).split('/').pop() ?? '';
    if (name && !name.startsWith('data:')) started.push(name);
    return play.call(this);
  };
  (window as unknown as { startedSounds: () => string[] }).startedSounds = () => [...started];
}

// Every emote the page shows, noted as it comes in: its burst is over within 3 s, sooner than a
// loaded machine may get round to looking at both pages in turn.
function recordEmotes() {
  const shown: { emoji: string; text: string; particles: number }[] = [];
  new MutationObserver((records) => {
    for (const record of records) {
      for (const node of record.addedNodes) {
        if (!(node instanceof HTMLElement)) continue;
        for (const emote of node.matches('[data-testid="emote"]') ? [node] : node.querySelectorAll<HTMLElement>('[data-testid="emote"]')) {
          shown.push({ emoji: emote.dataset.emoji ?? '', text: emote.textContent ?? '', particles: emote.querySelectorAll('[data-testid="emote-particle"]').length });
        }
      }
    }
  }).observe(document, { childList: true, subtree: true });
  (window as unknown as { shownEmotes: () => typeof shown }).shownEmotes = () => [...shown];
}

const shownEmotes = (page: Page) => page.evaluate(() => (window as unknown as { shownEmotes: () => unknown[] }).shownEmotes());

// This browser has no Document Picture-in-Picture: the call leaves the stage into the in-page card.
function withoutDocumentPictureInPicture() {
  delete (window as unknown as { documentPictureInPicture?: unknown }).documentPictureInPicture;
}

vi.setConfig({ testTimeout: 180_000, hookTimeout: 180_000 });

const call = twoPersonCall({
  sounds: ['incoming-call.mp3', 'ringtone.mp3', 'hand-raise-chime.mp3'],
  everyPage: [recordSounds, recordEmotes],
  secondBrowserPage: [withoutDocumentPictureInPicture],
});
const { admin, member, signedIn } = call;

const poll = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 20_000 });
const dialog = (page: Page) => page.getByTestId('call-dialog');
const tileOf = (page: Page, identity: string) => dialog(page).locator(`[data-identity="${identity}"]`);
const firstTile = (page: Page) => dialog(page).locator('[data-testid="participant-tile"], [data-testid="stage-tile"]').first();

// A calls a new group of A and B; B answers; both see both tiles.
async function callBetweenTwo(name: string): Promise<{ pageA: Page; pageB: Page; conversationId: string }> {
  const [pageA, pageB] = [await signedIn(call.browsers[0], admin()), await signedIn(call.browsers[1], member())];
  const group = call.service.chat.store.createGroup(admin().id, { type: 'group', name, memberIds: [member().id] });
  await pageA.evaluate(([id, title]) => window.callsProbe!.call(id!, title!), [group.id, group.name]);
  const ring = pageB.getByRole('dialog', { name: callMessages.incomingTitle });
  await ring.getByRole('button', { name: callMessages.answer }).click();
  for (const page of [pageA, pageB]) {
    await tileOf(page, admin().id).waitFor();
    await tileOf(page, member().id).waitFor();
    await page.evaluate(() => window.callsProbe!.refresh());
  }
  return { pageA, pageB, conversationId: group.id };
}

async function inCall(name: string, body: (call: Awaited<ReturnType<typeof callBetweenTwo>>) => Promise<void>) {
  const inside = await callBetweenTwo(name);
  await thenEverybodyLeaves(call, [inside.pageA, inside.pageB], inside.conversationId, () => body(inside));
}

describe('raised hands and emotes', () => {
  test('a raised hand is announced and put first; the moderator lowers it; turning the microphone on lowers it too', () => inCall('دست‌ها', async ({ pageA, pageB }) => {
    const memberName = member().fullName!;

    await pageB.getByRole('button', { name: callMessages.raiseHand }).click();
    await pageB.getByRole('button', { name: callMessages.lowerHand }).waitFor();
    await tileOf(pageB, member().id).getByRole('img', { name: callMessages.youRaisedHand }).waitFor();
    // The moderator's badge is a button that lowers the hand, and the raised tile comes first.
    const lower = tileOf(pageA, member().id).getByRole('button', { name: callMessages.lowerHandOf(memberName) });
    await lower.waitFor();
    await pageA.getByText(callMessages.handRaisedBy(memberName)).first().waitFor();
    await poll(() => pageA.getByTestId('hand-announcer').textContent()).toBe(callMessages.handRaisedBy(memberName));
    await poll(() => firstTile(pageA).getAttribute('data-identity')).toBe(member().id);
    await poll(() => pageA.evaluate(() => (window as unknown as { startedSounds: () => string[] }).startedSounds())).toContain('hand-raise-chime.mp3');
    // The person's own raise is not announced to them.
    expect(await pageB.getByTestId('hand-announcer').textContent()).toBe('');

    await lower.click();
    await pageB.getByRole('button', { name: callMessages.raiseHand }).waitFor();
    await poll(() => tileOf(pageA, member().id).getByTestId('raised-hand').count()).toBe(0);
    await poll(() => firstTile(pageA).getAttribute('data-identity')).toBe(admin().id);

    // Raised while talking it stays up; muting and turning the microphone on again lowers it.
    await pageB.getByRole('button', { name: callMessages.raiseHand }).click();
    await pageB.getByRole('button', { name: callMessages.lowerHand }).waitFor();
    await pageB.getByRole('button', { name: callMessages.muteMicrophone }).click();
    await pageB.getByRole('button', { name: callMessages.unmuteMicrophone }).waitFor();
    expect(await pageB.getByRole('button', { name: callMessages.lowerHand }).count()).toBe(1);
    await pageB.getByRole('button', { name: callMessages.unmuteMicrophone }).click();
    await pageB.getByRole('button', { name: callMessages.raiseHand }).waitFor();
    await poll(() => tileOf(pageA, member().id).getByTestId('raised-hand').count()).toBe(0);
  }));

  test('an emote shows on both sides with its sender', () => inCall('ایموجی', async ({ pageA, pageB }) => {
    await pageB.getByRole('button', { name: callMessages.sendEmote }).click();
    await pageB.getByRole('button', { name: '🔥', exact: true }).click();
    for (const page of [pageA, pageB]) {
      await poll(() => shownEmotes(page)).toEqual([{ emoji: '🔥', text: expect.stringContaining(member().fullName!), particles: 7 }]);
    }
    // The burst is decorative and goes away after 3 s.
    expect(await pageA.getByTestId('emote-layer').getAttribute('aria-hidden')).toBe('true');
    await poll(() => pageA.getByTestId('emote').count()).toBe(0);
  }));
});

describe('the picture-in-picture window', () => {
  // The first browser has Chromium's own Document Picture-in-Picture.
  test('popping out opens the window with the call; its hand and emote buttons reach the other side', () => inCall('پنجرهٔ تصویر در تصویر', async ({ pageA, pageB }) => {
    const opened = call.browsers[0].context.waitForEvent('page');
    await pageA.getByRole('button', { name: callMessages.popOut }).click();
    const pip = await opened;
    // The size the app asks of the browser; headless Chromium gives the page its own.
    await pip.setViewportSize({ width: 320, height: 260 });
    const view = pip.getByRole('region', { name: callMessages.callInProgress });
    await view.waitFor();
    expect(await view.getAttribute('data-chrome')).toBe('pip');
    await dialog(pageA).waitFor({ state: 'detached' });

    // 320 px leave room for the hand (19rem) but not for the emotes (21.5rem); the bar is centred.
    const hand = view.getByRole('button', { name: callMessages.raiseHand });
    await hand.waitFor();
    await poll(() => view.getByRole('button', { name: callMessages.sendEmote }).isVisible()).toBe(false);
    const [bar, footer] = [await view.getByTestId('call-controls').boundingBox(), await view.locator('footer').boundingBox()];
    expect(Math.abs(bar!.x + bar!.width / 2 - (footer!.x + footer!.width / 2))).toBeLessThan(1);

    await hand.click();
    await view.getByRole('button', { name: callMessages.lowerHand }).waitFor();
    await tileOf(pageB, admin().id).getByTestId('raised-hand').waitFor();

    // The person widens the window: the emotes come in.
    await pip.setViewportSize({ width: 400, height: 300 });
    await view.getByRole('button', { name: callMessages.sendEmote }).click();
    await pip.getByRole('button', { name: '🎉', exact: true }).click();
    await poll(() => shownEmotes(pageB)).toEqual(expect.arrayContaining([expect.objectContaining({ emoji: '🎉', text: expect.stringContaining(admin().fullName!) })]));

    await view.getByRole('button', { name: callMessages.backToCall }).click();
    await dialog(pageA).waitFor();
    await poll(() => pip.isClosed()).toBe(true);
  }));
});

describe('the in-page mini view', () => {
  test('popping out shows the card with the other person and working controls; back to the call', () => inCall('کارت', async ({ pageA, pageB }) => {
    await pageB.getByRole('button', { name: callMessages.popOut }).click();
    await dialog(pageB).waitFor({ state: 'detached' });
    const card = pageB.getByRole('region', { name: callMessages.callInProgress });
    await card.waitFor();
    expect(await card.getAttribute('data-chrome')).toBe('docked');
    await card.getByText('کارت', { exact: true }).waitFor();
    await card.locator(`[data-testid="call-mini-participant"][data-identity="${admin().id}"]`).waitFor();
    await card.getByRole('button', { name: callMessages.muteMicrophone }).waitFor();

    // The card's controls act on the call: the other side sees the microphone go off.
    await card.getByRole('button', { name: callMessages.muteMicrophone }).click();
    await poll(() => tileOf(pageA, member().id).getByTestId('muted-mark').count()).toBe(1);

    await card.getByRole('button', { name: callMessages.backToCall }).click();
    await dialog(pageB).waitFor();
    expect(await pageB.getByTestId('call-mini').count()).toBe(0);
  }));

  test('the card moves by its header and stays inside the window; its corner handle resizes it by pointer and keys', () => inCall('جابه‌جایی', async ({ pageB }) => {
    await pageB.getByRole('button', { name: callMessages.popOut }).click();
    const card = pageB.getByTestId('call-mini-card');
    await card.getByRole('button', { name: callMessages.muteMicrophone }).waitFor();
    const box = async () => (await card.boundingBox())!;
    const window = pageB.viewportSize()!;
    const start = await box();

    // Right to left: the handle sits in the bottom right corner and the card grows to the right.
    const handle = card.getByRole('button', { name: callMessages.resizeCall });
    const grip = (await handle.boundingBox())!;
    const [gripX, gripY] = [grip.x + grip.width / 2, grip.y + grip.height / 2];
    await pageB.mouse.move(gripX, gripY);
    await pageB.mouse.down();
    await pageB.mouse.move(gripX + 100, gripY - 200, { steps: 5 });
    await pageB.mouse.up();
    let now = await box();
    expect([now.x, now.y, now.width, now.height]).toEqual([start.x, start.y, start.width + 100, 224]);
    await handle.press('ArrowRight');
    await handle.press('Shift+ArrowDown');
    now = await box();
    expect([now.y, now.width, now.height]).toEqual([start.y, start.width + 108, 248]);

    // Dragged far past the top right corner it stops 8 px inside.
    const title = (await card.getByRole('heading').boundingBox())!;
    await pageB.mouse.move(title.x + title.width / 2, title.y + title.height / 2);
    await pageB.mouse.down();
    await pageB.mouse.move(title.x + 3000, title.y - 3000, { steps: 5 });
    await pageB.mouse.up();
    now = await box();
    expect([now.x + now.width, now.y]).toEqual([window.width - 8, 8]);

    // A smaller window pulls it back inside.
    await pageB.setViewportSize({ width: 900, height: 600 });
    try {
      await poll(async () => {
        const moved = await box();
        return [moved.x + moved.width, moved.y];
      }).toEqual([900 - 8, 8]);
    } finally {
      await pageB.setViewportSize(window);
    }
  }));
});
