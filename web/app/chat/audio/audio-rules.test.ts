// @vitest-environment node
import { describe, expect, test } from 'vitest';
import { audioFileTitle, clampRatio, formatTrackTime, nextSpeed, pointerRatio, railKeyAction, VOICE_BARS, waveformBars } from './audio-rules';
import type { Track } from './now-playing';
import { refreshedTrack } from './retry-track';

const b64 = (...bytes: number[]) => btoa(String.fromCharCode(...bytes));
const round = (values: number[]) => values.map((value) => Math.round(value * 1000) / 1000);

describe('voice note bars', () => {
  test.each([
    ['no stored outline', null, Array(VOICE_BARS).fill(0.16)],
    ['an empty outline', '', Array(VOICE_BARS).fill(0.16)],
    ['an outline that is not Base64', '%%%', Array(VOICE_BARS).fill(0.16)],
    ['only silence', b64(...Array(64).fill(0)), Array(VOICE_BARS).fill(0.15)],
  ])('%s', (_, waveform, bars) => {
    expect(waveformBars(waveform)).toEqual(bars);
  });

  test('fewer samples than bars repeat each sample over its bars, scaled to the loudest', () => {
    const bars = waveformBars(b64(0, 255));
    expect(bars).toHaveLength(VOICE_BARS);
    expect(round([bars[0]!, bars[21]!, bars[22]!, bars[43]!])).toEqual([0.14, 0.14, 1, 1]);
  });

  test('more samples than bars take the peak of each bucket', () => {
    // 88 samples: two per bar, the second of each pair louder.
    const samples = Array.from({ length: 88 }, (_, index) => (index % 2 ? 100 + index : 0));
    const bars = waveformBars(b64(...samples));
    expect(bars).toHaveLength(VOICE_BARS);
    expect(round([bars[0]!, bars[43]!])).toEqual([round([0.14 + 0.86 * (101 / 187)])[0], 1]);
    expect(bars.every((value, index) => index === 0 || value > bars[index - 1]!)).toBe(true);
  });
});

describe('track clock', () => {
  test.each([
    [0, '0:00'],
    [-3, '0:00'],
    [Number.NaN, '0:00'],
    [Number.POSITIVE_INFINITY, '0:00'],
    [0.9, '0:00'],
    [5.99, '0:05'],
    [65, '1:05'],
    [600, '10:00'],
    [3725, '62:05'],
  ])('%s s reads %s', (seconds, shown) => {
    expect(formatTrackTime(seconds)).toBe(shown);
  });
});

describe('seek ratios', () => {
  test.each([
    [-0.5, 0],
    [0, 0],
    [0.25, 0.25],
    [1, 1],
    [3, 1],
    [Number.NaN, 0],
  ])('ratio %s is held to %s', (ratio, held) => {
    expect(clampRatio(ratio)).toBe(held);
  });

  test.each([
    ['left of the rail', 50, 0],
    ['at its middle', 150, 0.5],
    ['beyond its end', 900, 1],
  ])('a pointer %s', (_, clientX, ratio) => {
    expect(pointerRatio(clientX, { left: 100, width: 100 })).toBe(ratio);
  });

  test('a rail without width seeks nowhere', () => {
    expect(pointerRatio(10, { left: 0, width: 0 })).toBe(0);
  });
});

describe('rail keys', () => {
  test.each([
    ['ArrowRight steps 5 s on', 'ArrowRight', 10, 60, { kind: 'seek', ratio: 15 / 60 }],
    ['ArrowRight 3 s before the end reaches the end', 'ArrowRight', 57, 60, { kind: 'seek', ratio: 1 }],
    ['ArrowLeft steps 5 s back', 'ArrowLeft', 10, 60, { kind: 'seek', ratio: 5 / 60 }],
    ['ArrowLeft near the start stops at 0', 'ArrowLeft', 3, 60, { kind: 'seek', ratio: 0 }],
    ['Home goes to the start', 'Home', 30, 60, { kind: 'seek', ratio: 0 }],
    ['End goes to the end', 'End', 30, 60, { kind: 'seek', ratio: 1 }],
    ['Space toggles', ' ', 0, 60, { kind: 'toggle' }],
    ['Enter toggles without a duration', 'Enter', 0, 0, { kind: 'toggle' }],
    ['End without a duration does nothing', 'End', 0, 0, null],
    ['ArrowUp is left alone', 'ArrowUp', 10, 60, null],
    ['a letter is left alone', 'a', 10, 60, null],
  ])('%s', (_, key, position, duration, action) => {
    expect(railKeyAction(key, position, duration)).toEqual(action);
  });
});

test('the speed moves 1, 1.5, 2 and back to 1', () => {
  const seen = [1];
  for (let step = 0; step < 3; step += 1) seen.push(nextSpeed(seen.at(-1)!));
  expect(seen).toEqual([1, 1.5, 2, 1]);
});

describe('audio file titles', () => {
  test.each([
    ['the title tag wins', 'song.mp3', 'Nocturne', 'Nocturne'],
    ['a blank tag falls back to the name', 'song.mp3', '  ', 'song'],
    ['no tag: the name without its extension', 'track-01.flac', null, 'track-01'],
    ['a Persian name', 'آهنگ.ogg', undefined, 'آهنگ'],
    ['only the final extension goes', 'mix.live.m4a', null, 'mix.live'],
    ['an extension longer than five is kept', 'notes.backup1', null, 'notes.backup1'],
    ['no extension', 'recording', null, 'recording'],
    ['a name that is only an extension', '.mp3', null, '.mp3'],
  ])('%s', (_, fileName, tag, title) => {
    expect(audioFileTitle(fileName, tag)).toBe(title);
  });
});

describe('retrying a failed track', () => {
  const track: Track = { id: 'a1', src: 'https://old/a1', title: 't', subtitle: '', category: 'voice', duration: 4, conversationId: 'c', messageId: 'm', startAt: 0 };
  test.each([
    ['a fresh address', async () => 'https://fresh/a1', 'https://fresh/a1'],
    ['no address in the answer', async () => null, 'https://old/a1'],
    ['a failed request', async () => Promise.reject(new Error('offline')), 'https://old/a1'],
  ])('%s', async (_, fetchAddress, src) => {
    const calls: string[] = [];
    const fresh = await refreshedTrack(track, 2.5, (id) => (calls.push(id), fetchAddress()));
    expect([fresh.src, fresh.startAt, fresh.id, calls]).toEqual([src, 2.5, 'a1', ['a1']]);
  });
});
