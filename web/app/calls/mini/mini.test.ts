import { describe, expect, it } from 'vitest';
import type { CallParticipant, CallTrack, RoomSnapshot } from '../room/call-room';
import { clampDockedOffset, miniCapacity, miniHiddenCount, pickMiniFocus, resizeDockedCard, resizeKeyDelta } from './mini-rules';
import { miniViewModel } from './use-call-mini-view-model';

const track = (id: string, source: CallTrack['source'], muted = false): CallTrack => ({
  id,
  source,
  muted,
  attachable: true,
  attach: () => undefined,
  detach: () => undefined,
});

const person = (identity: string, options: { local?: boolean; camera?: boolean | 'muted'; screen?: boolean; microphone?: boolean } = {}): CallParticipant => ({
  identity,
  isLocal: options.local ?? false,
  microphoneEnabled: options.microphone ?? true,
  camera: options.camera ? track(`${identity}-cam`, 'camera', options.camera === 'muted') : null,
  screenShare: options.screen ? track(`${identity}-screen`, 'screen_share') : null,
  audio: [],
  attributes: {},
});

const snapshot = (participants: CallParticipant[], activeSpeakers: string[] = []): RoomSnapshot => ({ participants, activeSpeakers, activeDevices: {} });

describe('the focus of the mini view', () => {
  const me = person('me', { local: true, camera: true });
  it.each([
    ['nobody', [], null, null],
    ['the local participant alone', [me], null, 'me camera'],
    ['a screen share before anything', [me, person('a', { camera: true }), person('b', { screen: true })], 'a', 'b screen'],
    ['the latched remote speaker', [me, person('a', { camera: true }), person('b')], 'b', 'b avatar'],
    ['else the first remote with a camera', [me, person('a'), person('b', { camera: true })], null, 'b camera'],
    ['a muted camera does not count', [me, person('a', { camera: 'muted' }), person('b')], null, 'a avatar'],
    ['else the first remote', [me, person('a'), person('b')], null, 'a avatar'],
    ['a speaker who left is not chosen', [me, person('a'), person('b')], 'gone', 'a avatar'],
  ])('is %s', (_case, participants, latched, expected) => {
    const focus = pickMiniFocus(participants, latched);
    expect(focus ? `${focus.identity} ${focus.kind}` : null).toBe(expected);
  });
});

describe('what the mini view holds', () => {
  it.each([
    [null, 1],
    [{ width: 340, height: 200 }, 4],
    [{ width: 300, height: 180 }, 1],
    [{ width: 328, height: 96 }, 2],
    [{ width: 1000, height: 1000 }, 4],
    [{ width: 10, height: 10 }, 1],
  ])('a media area of %j holds %i items', (size, capacity) => {
    expect(miniCapacity(size)).toBe(capacity);
  });

  it('with 6 remote people and room for 4, shows the focus and 3 others and counts 2 more', () => {
    const model = miniViewModel(snapshot([person('me', { local: true }), ...['a', 'b', 'c', 'd', 'e', 'f'].map((id) => person(id, { camera: true }))]), null, (id) => id.toUpperCase());
    expect(model.focus?.identity).toBe('a');
    expect(model.overflow).toBe(5);
    const items = 1 + Math.min(model.participants.length, miniCapacity({ width: 340, height: 200 }) - 1);
    expect(items).toBe(4);
    expect(miniHiddenCount(model.overflow, items)).toBe(2);
    expect(miniHiddenCount(0, 1)).toBe(0);
  });

  it('captures the focus and the live cameras of the first three others, mirroring only the local camera', () => {
    const model = miniViewModel(
      snapshot([person('me', { local: true, camera: true }), person('a', { screen: true, camera: true }), person('b', { camera: true }), person('c'), person('d', { camera: 'muted' }), person('e', { camera: true })]),
      null,
      (id) => id,
    );
    expect(model.focus).toEqual({ identity: 'a', isLocal: false, microphoneMuted: false, kind: 'screen' });
    expect(model.fit).toBe('contain');
    expect(model.mediaTracks.map((entry) => `${entry.identity}:${entry.source}:${entry.fit}:${entry.mirrored}`)).toEqual(['a:screen:contain:false', 'b:camera:cover:false']);
    expect(model.participants.map((entry) => `${entry.focus.identity} ${entry.focus.kind}`)).toEqual(['b camera', 'c avatar', 'd avatar', 'e camera']);
    expect(model.presenting).toBe(false);
    expect(model.cameraEnabled).toBe(true);

    const alone = miniViewModel(snapshot([person('me', { local: true, camera: true, microphone: false })]), null, (id) => id);
    expect(alone.focusName).toBe('شما');
    expect(alone.mirrored).toBe(true);
    expect(alone.mediaTracks.map((entry) => entry.mirrored)).toEqual([true]);
    expect(alone.microphoneEnabled).toBe(false);
    expect(alone.focus?.microphoneMuted).toBe(true);
  });

  it('marks the focus as speaking only while it is among the active speakers', () => {
    const people = [person('me', { local: true }), person('a')];
    expect(miniViewModel(snapshot(people, ['a']), 'a', (id) => id).speaking).toBe(true);
    expect(miniViewModel(snapshot(people, ['me']), 'a', (id) => id).speaking).toBe(false);
  });
});

describe('the docked card', () => {
  const viewport = { width: 1000, height: 700 };
  const box = { left: 16, top: 424, width: 304, height: 260 };

  it.each([
    ['stays put inside', { x: 100, y: -100 }, { x: 100, y: -100 }],
    ['stops 8 px inside the start edge', { x: -50, y: 0 }, { x: -8, y: 0 }],
    ['stops 8 px inside the far edge', { x: 2000, y: 0 }, { x: 1000 - 8 - 320, y: 0 }],
    ['stops 8 px inside the top', { x: 0, y: -2000 }, { x: 0, y: 8 - 424 }],
    ['stops 8 px inside the bottom', { x: 0, y: 50 }, { x: 0, y: 700 - 8 - 684 }],
  ])('%s', (_case, offset, expected) => {
    expect(clampDockedOffset(box, offset, viewport)).toEqual(expected);
  });

  it('after the window shrinks is pulled back inside, and takes offset 0 where it cannot fit', () => {
    expect(clampDockedOffset(box, { x: 600, y: 0 }, { width: 700, height: 700 })).toEqual({ x: 700 - 8 - 320, y: 0 });
    expect(clampDockedOffset(box, { x: 50, y: 50 }, { width: 300, height: 200 })).toEqual({ x: 0, y: 0 });
  });

  it.each([
    ['grows to the right in right-to-left', true, { dx: 100, dy: 0 }, { width: 404, height: 260 }],
    ['never below 288 × 224', true, { dx: -500, dy: -500 }, { width: 288, height: 224 }],
    ['never past the far edge less 16 px', true, { dx: 5000, dy: 0 }, { width: 1000 - 16 - 16, height: 260 }],
    ['never below the viewport less 16 px', true, { dx: 0, dy: 5000 }, { width: 304, height: 700 - 424 - 16 }],
    ['grows to the left in left-to-right', false, { dx: -100, dy: 0 }, { width: 304, height: 260 }],
  ])('resizing %s', (_case, rtl, delta, expected) => {
    const start = rtl ? box : { ...box, left: 1000 - 16 - 304 };
    const result = resizeDockedCard(start, delta, viewport, rtl);
    expect(result).toEqual(rtl ? expected : { width: Math.min(404, 1000 - 16 - 16), height: 260 });
  });

  it.each([
    ['ArrowRight', false, { dx: 8, dy: 0 }],
    ['ArrowLeft', true, { dx: -24, dy: 0 }],
    ['ArrowDown', false, { dx: 0, dy: 8 }],
    ['ArrowUp', true, { dx: 0, dy: -24 }],
    ['Enter', false, null],
  ])('the key %s (Shift %j) resizes by %j', (key, shift, delta) => {
    expect(resizeKeyDelta(key, shift)).toEqual(delta);
  });
});
