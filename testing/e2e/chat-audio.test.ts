// Voice notes and audio files in a real browser against the test service: one audio element for
// the whole panel, the now-playing bar, seeking held to the track's length, one track at a time,
// the speed cycle, a fresh address at every press and a retry from one after a failed press,
// and closing the bar.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { audioMessages as text } from '../../web/app/chat/audio/messages.ts';
import { seedSoundMessage } from '../service/areas/chat-audio-seed.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { guardLoopback } from './harness/loopback-guard.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { WEB_DIST } from './harness/static-site.ts';

let service: TestService;
let browser: TestBrowser;
let page: Page;
const errors: string[] = [];
const ids = { group: '', other: '', voice: '', song: '', expired: '', voiceMessage: '', expiredMessage: '' };
vi.setConfig({ testTimeout: 120_000, hookTimeout: 90_000 });
const SLOW = { timeout: 20_000 };

const me = () => service.users[0]!;
const peer = () => service.users[1]!;
const view = () => page.locator('[data-slot="conversation-view"]:visible');
const bar = () => page.getByRole('region', { name: text.nowPlaying });
const barTitle = () => bar().locator('[data-slot="now-playing-title"]').textContent();
const capsule = (messageId: string) => view().locator(`[data-message-id="${messageId}"] [data-slot="audio-player"]`);
const audio = () =>
  page.locator('[data-slot="chat-audio-element"]').evaluate((element: HTMLAudioElement) => ({
    src: element.getAttribute('src'),
    paused: element.paused,
    time: element.currentTime,
    duration: element.duration,
    rate: element.playbackRate,
  }));

beforeAll(async () => {
  [service, browser] = await Promise.all([startTestService({ webRoot: WEB_DIST }), launchBrowser({ args: ['--autoplay-policy=no-user-gesture-required'] })]);
  await guardLoopback(browser.context);
  const store = service.chat.store;
  ids.group = store.createGroup(me().id, { type: 'group', name: 'صداها', memberIds: [peer().id] }).id;
  ids.other = store.createGroup(me().id, { type: 'group', name: 'گروه دیگر', memberIds: [peer().id] }).id;
  store.send(ids.other, me().id, { content: '<p>سلام</p>' });
  const seed = (options: Parameters<typeof seedSoundMessage>[4]) => seedSoundMessage(service.chat, service.origin, ids.group, peer().id, options);
  const voice = seed({ category: 'voice', fileName: 'voice-a.wav', seconds: 4 });
  const song = seed({ category: 'audio', fileName: 'song.wav', seconds: 6, storeDuration: false, metadata: { title: 'ترانه آزمون', artist: 'گروه نمونه' } });
  const expired = seed({ category: 'voice', fileName: 'voice-old.wav', seconds: 5, expiredAddress: true });
  Object.assign(ids, { voice: voice.attachment.id, voiceMessage: voice.message.id, song: song.message.id, expired: expired.attachment.id, expiredMessage: expired.message.id });
  page = await browser.context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  await setUpServerAndSignIn(page, service.origin, me());
  await page.goto(`${service.origin}/panel/chat/${ids.group}`);
  await capsule(ids.expiredMessage).waitFor(SLOW);
});
afterAll(async () => {
  await browser?.close();
  await service?.close();
});

describe('chat audio', () => {
  test('a voice note plays in the bar, and seeking by key or pointer past its end stops at its length', async () => {
    const voice = capsule(ids.voiceMessage);
    expect(await voice.locator('[data-slot="voice-bar"]').count()).toBe(44);
    await voice.getByRole('button', { name: text.play }).click();
    await bar().waitFor(SLOW);
    await expect.poll(async () => (await audio()).time, SLOW).toBeGreaterThan(0.2);
    expect(await barTitle()).toBe(`${peer().fullName}صداها`);
    expect((await audio()).src).toContain(ids.voice);
    await voice.getByRole('button', { name: text.pause }).click();
    await expect.poll(async () => (await audio()).paused).toBe(true);

    // Every time the element is moved to and every value the rail reads, from here on.
    await page.evaluate(() => {
      const element = document.querySelector<HTMLAudioElement>('[data-slot="chat-audio-element"]')!;
      const rail = document.querySelector('[data-slot="now-playing-bar"] [role="slider"]')!;
      const seen = { seeks: [] as number[], rail: [] as number[] };
      Object.assign(window, { seen });
      element.addEventListener('seeking', () => seen.seeks.push(element.currentTime));
      new MutationObserver(() => seen.rail.push(Number(rail.getAttribute('aria-valuenow')))).observe(rail, { attributes: true, attributeFilter: ['aria-valuenow'] });
    });
    const seen = () => page.evaluate(() => (window as unknown as { seen: { seeks: number[]; rail: number[] } }).seen);

    // Chromium seeks only in files whose address answers byte ranges.
    const rail = voice.getByRole('slider', { name: text.seek });
    await rail.focus();
    await page.keyboard.press('End');
    await expect.poll(async () => (await audio()).time).toBe(4);
    expect([await rail.getAttribute('aria-valuenow'), await rail.getAttribute('aria-valuemax')]).toEqual(['4', '4']);
    await expect.poll(() => bar().locator('[data-slot="now-playing-time"]').textContent()).toBe('0:04 / 0:04');

    await page.keyboard.press('Home');
    await expect.poll(async () => (await audio()).time).toBe(0);
    const box = (await rail.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await expect.poll(async () => (await audio()).time).toBeCloseTo(2, 1);
    // Held by the pointer, a drag far beyond the rail still ends at the track's end.
    await page.mouse.move(box.x + box.width + 400, box.y + box.height / 2);
    await page.mouse.up();
    await expect.poll(async () => (await audio()).time).toBe(4);
    const { seeks, rail: railValues } = await seen();
    expect([seeks.at(0), seeks.at(-1), Math.max(...seeks), Math.max(...railValues), Math.min(...railValues)]).toEqual([4, 4, 4, 4, 0]);
    expect(await bar().getAttribute('data-track-id')).toBe(ids.voice);
  });

  test('an audio file played next takes over the element; the voice note shows its length again', async () => {
    const song = capsule(ids.song);
    expect(await song.locator('[data-slot="track-label"]').textContent()).toBe('ترانه آزمون•گروه نمونه');
    // No stored duration: the probe reads it from the file.
    await expect.poll(() => song.locator('[data-slot="player-time"]').textContent(), SLOW).toBe('0:06');
    await song.getByRole('button', { name: text.play }).click();
    await expect.poll(() => bar().getAttribute('data-track-id'), SLOW).not.toBe(ids.voice);
    await expect.poll(async () => (await audio()).paused, SLOW).toBe(false);
    expect(await barTitle()).toBe('ترانه آزمونگروه نمونه');
    const voice = capsule(ids.voiceMessage);
    expect(await voice.getByRole('button', { name: text.play }).count()).toBe(1);
    expect(await voice.locator('[data-slot="player-time"]').textContent()).toBe('0:04');
    expect(await song.getByRole('button', { name: text.pause }).count()).toBe(1);
  });

  test('a sound message carries its time inside its player', async () => {
    for (const message of [ids.voiceMessage, ids.song]) {
      const meta = view().locator(`[data-message-id="${message}"] [data-slot="message-meta"]`);
      expect(await capsule(message).locator('[data-slot="message-meta"]').count()).toBe(1);
      expect(await meta.count()).toBe(1);
    }
  });

  test('the speed button cycles 1, 1.5, 2 and 1 on the element', async () => {
    const seen: number[] = [(await audio()).rate];
    for (const speed of [1, 1.5, 2]) {
      await bar().getByRole('button', { name: text.speed(speed) }).click();
      await bar().getByRole('button', { name: text.speed(speed === 2 ? 1 : speed === 1 ? 1.5 : 2) }).waitFor();
      seen.push((await audio()).rate);
    }
    expect(seen).toEqual([1, 1.5, 2, 1]);
  });

  test('an expired address is asked for again at the press; when that fails it reads "could not play", and retry fetches a fresh one and plays; the bar leads back to the message', async () => {
    const expired = capsule(ids.expiredMessage);
    const asked = () => service.requests.filter((request) => request.method === 'GET' && request.path === `/v1/chat/attachments/${ids.expired}`);
    // Nothing answers the press's question: the message's own address, expired, is all it has.
    service.faults.failNext({ method: 'GET', path: `/v1/chat/attachments/${ids.expired}`, code: 'SERVICE_UNAVAILABLE' });
    await expired.getByRole('button', { name: text.play }).click();
    await bar().getByText(text.playbackFailed).waitFor(SLOW);
    expect(await expired.getAttribute('data-failed')).toBe('true');
    expect(await bar().getByRole('button', { name: text.forward15 }).isDisabled()).toBe(true);
    expect(asked()).toHaveLength(1);

    await bar().getByRole('button', { name: text.retry }).click();
    await expect.poll(async () => (await audio()).time, SLOW).toBeGreaterThan(0.2);
    expect(asked()).toHaveLength(2);
    // The fresh address is signed for the listener.
    expect((await audio()).src).toContain(`${service.origin}/storage/chat-attachments/${ids.expired}/${me().id}/`);
    expect([await bar().getByText(text.playbackFailed).count(), await expired.getAttribute('data-failed')]).toEqual([0, null]);

    // Playback goes on in another conversation, and the title leads back to the message.
    await page.getByText('گروه دیگر', { exact: true }).filter({ visible: true }).first().click();
    await expect.poll(() => page.url()).toContain(ids.other);
    expect((await audio()).paused).toBe(false);
    await bar().getByRole('button', { name: text.goToMessage }).click();
    await expect.poll(() => page.url()).toContain(ids.group);
    await capsule(ids.expiredMessage).waitFor(SLOW);
  });

  test('closing the bar stops playback and lets go of the source', async () => {
    expect((await audio()).paused).toBe(false);
    await bar().getByRole('button', { name: text.close }).click();
    await bar().waitFor({ state: 'detached' });
    const after = await audio();
    expect([after.paused, after.src]).toEqual([true, null]);
    expect(await capsule(ids.expiredMessage).getByRole('button', { name: text.play }).count()).toBe(1);
    expect(errors).toEqual([]);
  });
});
