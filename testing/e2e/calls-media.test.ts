// A call's media between people in their own browsers, through the real pages and the app's own
// media adapter: the media library's room is the stand-in of calls-probe, whose browsers send each
// other Chromium's fake microphone (a beep), camera and screen directly. Levels and frames are
// measured in the receiving page.
import type { Page } from 'playwright-core';
import { describe, expect, test, vi } from 'vitest';
import { callMessages } from '../../web/app/calls/messages.ts';
import type { DemoUser } from '../service/demo.ts';
import { thenEverybodyLeaves, twoPersonCall } from './harness/call-run.ts';

vi.setConfig({ testTimeout: 480_000, hookTimeout: 180_000 });

const call = twoPersonCall({ sounds: ['incoming-call.mp3', 'ringtone.mp3', 'hand-raise-chime.mp3'], browsers: 4 });
const { admin, member, guests, signedIn } = call;

const poll = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 30_000, interval: 200 });
const dialog = (page: Page) => page.getByTestId('call-dialog');
const tileOf = (page: Page, identity: string) => dialog(page).locator(`[data-identity="${identity}"]`);

// The other people's audio elements of the page: whether each plays a live track, and the loudest
// it was over the last two seconds (RMS of the samples, measured with the page's own WebAudio).
function remoteAudioLevels(): { playing: boolean; live: boolean; peak: number }[] {
  interface Meter { since: number; samples: { at: number; level: number }[] }
  const page = window as unknown as { audioMeters?: Map<HTMLAudioElement, Meter>; audioContext?: AudioContext };
  const context = (page.audioContext ??= new AudioContext());
  const meters: Map<HTMLAudioElement, Meter> = (page.audioMeters ??= new Map());
  const elements = [...document.querySelectorAll('audio')].filter((element) => element.srcObject instanceof MediaStream);
  for (const element of elements) {
    if (meters.has(element)) continue;
    const analyser = context.createAnalyser();
    context.createMediaStreamSource(element.srcObject as MediaStream).connect(analyser);
    const meter: Meter = { since: performance.now(), samples: [] };
    const buffer = new Float32Array(analyser.fftSize);
    setInterval(() => {
      analyser.getFloatTimeDomainData(buffer);
      const level = Math.sqrt(buffer.reduce((sum, value) => sum + value * value, 0) / buffer.length);
      const now = performance.now();
      meter.samples = [...meter.samples.filter((sample) => now - sample.at < 2000), { at: now, level }];
    }, 25);
    meters.set(element, meter);
  }
  return elements.map((element) => ({
    playing: !element.paused,
    live: (element.srcObject as MediaStream).getAudioTracks().some((track) => track.readyState === 'live'),
    // Only a meter that has listened for the whole window answers.
    peak: performance.now() - meters.get(element)!.since >= 2000 ? Math.max(0, ...meters.get(element)!.samples.map((sample) => sample.level)) : -1,
  }));
}

// A small fingerprint of the picture a video of the call dialog shows now, or null while none.
function pictureOf(selector: string): string | null {
  const video = document.querySelector<HTMLVideoElement>(selector);
  if (!video || video.readyState < 2 || video.videoWidth === 0) return null;
  const canvas = document.createElement('canvas');
  Object.assign(canvas, { width: 32, height: 24 });
  const context = canvas.getContext('2d')!;
  context.drawImage(video, 0, 0, 32, 24);
  return Array.from(context.getImageData(0, 0, 32, 24).data).join(',');
}

const videoOf = (identity: string, testId = '') => `[data-testid="call-dialog"] [data-identity="${identity}"]${testId ? `[data-testid="${testId}"]` : ''} video`;

// The picture changes between two looks: the video is live, not a still.
async function framesChange(page: Page, selector: string) {
  let first: string | null = null;
  await poll(async () => (first = await page.evaluate(pictureOf, selector))).not.toBeNull();
  await poll(() => page.evaluate(pictureOf, selector)).not.toBe(first);
}

const HEARD = 0.01;
const SILENT = 0.001;

async function peakHeard(page: Page): Promise<number> {
  const [audio] = await page.evaluate(remoteAudioLevels);
  return audio?.playing && audio.live ? audio.peak : -1;
}

// The admin calls a new group of the given people; each answers; everybody sees everybody.
async function callOf(name: string, people: DemoUser[]): Promise<{ pages: Page[]; conversationId: string }> {
  const [caller, ...callees] = people;
  const pages = await Promise.all(people.map((person, index) => signedIn(call.browsers[index]!, person)));
  const group = call.service.chat.store.createGroup(caller!.id, { type: 'group', name, memberIds: callees.map((person) => person.id) });
  await pages[0]!.evaluate(([id, title]) => window.callsProbe!.call(id!, title!), [group.id, group.name]);
  for (const page of pages.slice(1)) {
    await page.getByRole('dialog', { name: callMessages.incomingTitle }).getByRole('button', { name: callMessages.answer }).click();
  }
  for (const page of pages) {
    for (const person of people) await tileOf(page, person.id).first().waitFor();
  }
  return { pages, conversationId: group.id };
}

const inCall = async (name: string, people: DemoUser[], body: (pages: Page[]) => Promise<void>) => {
  const { pages, conversationId } = await callOf(name, people);
  await thenEverybodyLeaves(call, pages, conversationId, () => body(pages));
};

const button = (page: Page, name: string) => dialog(page).getByRole('button', { name, exact: true });

describe('two people in a call', () => {
  test('each hears the other; muting stops what the other hears; the speaking ring follows who speaks', () =>
    inCall('صدا', [admin(), member()], async ([pageA, pageB]) => {
      const [a, b] = [admin().id, member().id];
      // Both microphones are on from the start: each page plays the other's beep.
      for (const page of [pageA!, pageB!]) await poll(() => peakHeard(page)).toBeGreaterThan(HEARD);

      await button(pageA!, callMessages.muteMicrophone).click();
      await poll(() => peakHeard(pageB!)).toBeLessThan(SILENT);
      await tileOf(pageB!, a).getByTestId('muted-mark').waitFor();
      for (const page of [pageA!, pageB!]) {
        await poll(() => tileOf(page, b).getAttribute('data-speaking')).toBe('true');
        await poll(() => tileOf(page, a).getAttribute('data-speaking')).toBeNull();
      }
      await poll(() => peakHeard(pageA!)).toBeGreaterThan(HEARD);

      await button(pageA!, callMessages.unmuteMicrophone).click();
      await button(pageB!, callMessages.muteMicrophone).click();
      await poll(() => peakHeard(pageB!)).toBeGreaterThan(HEARD);
      await poll(() => peakHeard(pageA!)).toBeLessThan(SILENT);
      for (const page of [pageA!, pageB!]) {
        await poll(() => tileOf(page, a).getAttribute('data-speaking')).toBe('true');
        await poll(() => tileOf(page, b).getAttribute('data-speaking')).toBeNull();
      }
    }));

  test('each sees the other’s camera, and a screen share reaches the other’s stage', () =>
    inCall('تصویر', [admin(), member()], async ([pageA, pageB]) => {
      const [a, b] = [admin().id, member().id];
      await button(pageB!, callMessages.cameraOn).click();
      await framesChange(pageA!, videoOf(b));
      await button(pageA!, callMessages.cameraOn).click();
      await framesChange(pageB!, videoOf(a));
      await button(pageB!, callMessages.cameraOff).click();
      await poll(() => pageA!.locator(videoOf(b)).count()).toBe(0);

      await button(pageA!, callMessages.startScreenShare).click();
      await button(pageA!, callMessages.stopScreenShare).waitFor();
      await pageB!.locator(videoOf(a, 'stage-tile')).waitFor();
      await poll(() => pageB!.evaluate(pictureOf, videoOf(a, 'stage-tile'))).not.toBeNull();
      // Nobody else can share meanwhile.
      expect(await button(pageB!, callMessages.otherSharing).isDisabled()).toBe(true);

      await button(pageA!, callMessages.stopScreenShare).click();
      await poll(() => dialog(pageB!).getByTestId('stage-tile').count()).toBe(0);
      await button(pageB!, callMessages.startScreenShare).waitFor();
    }));

  test('the device menu switches the microphone and the speaker and the other still hears; Escape closes it without leaving its tooltip', () =>
    inCall('دستگاه‌ها', [admin(), member()], async ([pageA, pageB]) => {
      const settings = button(pageA!, callMessages.chooseDevices);
      await settings.hover();
      await pageA!.getByRole('tooltip', { name: callMessages.chooseDevices }).waitFor();
      await settings.click();
      const menu = pageA!.getByRole('menu');
      await menu.getByRole('menuitemradio', { name: 'Fake Audio Input 1' }).click();
      await poll(() => peakHeard(pageB!)).toBeGreaterThan(HEARD);

      await settings.click();
      await menu.getByRole('menuitemradio', { name: 'Fake Audio Output 1' }).click();
      await settings.click();
      await poll(() => menu.getByRole('menuitemradio', { checked: true }).allTextContents()).toEqual(['Fake Audio Input 1', 'Fake Audio Output 1']);
      await poll(() => pageA!.evaluate(() => [...document.querySelectorAll('audio')].filter((audio) => audio.srcObject).map((audio) => audio.sinkId))).toEqual([
        expect.stringMatching(/.+/),
      ]);
      await poll(() => peakHeard(pageA!)).toBeGreaterThan(HEARD);

      await pageA!.keyboard.press('Escape');
      await menu.waitFor({ state: 'detached' });
      await poll(() => settings.evaluate((element) => element === document.activeElement)).toBe(true);
      expect(await pageA!.getByRole('tooltip').count()).toBe(0);
    }));
});

describe('four people in a call', () => {
  test('a grid of four while people speak; a pin takes the stage, a screen share takes it over the pin, and the pin takes it back', () => {
    const people = [admin(), member(), ...guests()];
    return inCall('چهار نفر', people, async (pages) => {
      const pageA = pages[0]!;
      const [, b, c, d] = people.map((person) => person.id);
      const tiles = dialog(pageA).getByTestId('participant-tile');
      const stage = dialog(pageA).getByTestId('stage-tile');
      await poll(() => tiles.count()).toBe(4);
      // Four is too few for the speaker to take the stage.
      await poll(() => dialog(pageA).locator(`[data-identity="${b}"][data-speaking]`).count()).toBe(1);
      expect(await stage.count()).toBe(0);

      await tileOf(pageA, c!).hover();
      await tileOf(pageA, c!).getByRole('button', { name: callMessages.pin }).click();
      await poll(() => stage.getAttribute('data-identity')).toBe(c);
      expect(await tiles.count()).toBe(3);

      await button(pages[3]!, callMessages.startScreenShare).click();
      await poll(() => stage.getAttribute('data-identity')).toBe(d);
      await poll(() => pageA.evaluate(pictureOf, videoOf(d!, 'stage-tile'))).not.toBeNull();

      await button(pages[3]!, callMessages.stopScreenShare).click();
      await poll(() => stage.getAttribute('data-identity')).toBe(c);
      await stage.getByRole('button', { name: callMessages.unpin }).click();
      await poll(() => stage.count()).toBe(0);
      await poll(() => tiles.count()).toBe(4);
    });
  });
});
