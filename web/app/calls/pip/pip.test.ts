import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeHostBridge, type FakeHostBridge } from '../../../desktop/host-bridge-fake';
import { captureSize } from './frame-capture';
import { pipActionSchema, PIP_READY_EVENT, toPipWindowSchema, type PipState } from './pip-channel';
import { PIP_WINDOW_LABEL, PipWindow } from './pip-window';
import { pipSurfaceKind } from './surface-kind';
import { FrameBook, FRAME_FRESH_MS, wantedFrameKeys } from './window/frame-book';
import { bottomLeftPosition } from './window/window-placement';

const focus = (identity: string, kind: 'screen' | 'camera' | 'avatar') => ({ identity, isLocal: false, microphoneMuted: false, kind });

const state = (overrides: Partial<PipState> = {}): PipState => ({
  kind: 'state',
  liveRoomId: 'room-1',
  title: 'تیم',
  status: null,
  focus: focus('a', 'camera'),
  focusName: 'A',
  speaking: false,
  participants: ['b', 'c', 'd', 'e'].map((identity) => ({ focus: focus(identity, 'camera'), focusName: identity, speaking: false, videoMuted: false })),
  overflow: 4,
  presenting: false,
  microphoneEnabled: true,
  cameraEnabled: false,
  isHandRaised: false,
  emotes: [],
  theme: 'dark',
  ...overrides,
});

describe('messages on the call channel', () => {
  it('reads what each end may send and refuses the rest', () => {
    expect(toPipWindowSchema.safeParse(state()).success).toBe(true);
    expect(toPipWindowSchema.safeParse({ kind: 'end', liveRoomId: 'room-1' }).success).toBe(true);
    expect(toPipWindowSchema.safeParse({ kind: 'frame', liveRoomId: 'room-1', blob: new Blob([]), identity: 'a', source: 'camera', fit: 'cover', mirrored: false }).success).toBe(true);
    for (const bad of [
      null,
      'state',
      { ...state(), theme: 'blue' },
      { ...state(), liveRoomId: '' },
      { ...state(), overflow: -1 },
      { ...state(), emotes: [{ id: 'x', emoji: '🐙', identity: 'a' }] },
      { kind: 'frame', liveRoomId: 'room-1', blob: 'data:image/webp;base64,AAAA', identity: 'a', source: 'camera', fit: 'cover', mirrored: false },
      { kind: 'action', liveRoomId: 'room-1', action: 'leave' },
    ]) {
      expect(toPipWindowSchema.safeParse(bad).success).toBe(false);
    }
  });

  it.each([
    [{ kind: 'action', liveRoomId: 'r', action: 'leave' }, true],
    [{ kind: 'action', liveRoomId: 'r', action: 'emote', emoji: '🔥' }, true],
    [{ kind: 'action', liveRoomId: 'r', action: 'emote' }, false],
    [{ kind: 'action', liveRoomId: 'r', action: 'leave', emoji: '🔥' }, false],
    [{ kind: 'action', liveRoomId: 'r', action: 'emote', emoji: '🐙' }, false],
    [{ kind: 'action', liveRoomId: 'r', action: 'close-main' }, false],
    [{ kind: 'state', liveRoomId: 'r' }, false],
  ])('an action message %j reads %j', (message, ok) => {
    expect(pipActionSchema.safeParse(message).success).toBe(ok);
  });
});

describe('the frames the pop-out window keeps', () => {
  const bitmap = () => ({ width: 480, height: 270, close: vi.fn() }) as unknown as ImageBitmap;
  const frame = (identity: string, source: 'camera' | 'screen' = 'camera', liveRoomId = 'room-1') => ({
    kind: 'frame' as const,
    liveRoomId,
    blob: new Blob([]),
    identity,
    source,
    fit: 'cover' as const,
    mirrored: false,
  });

  it('wants the focus (unless an avatar) and the live cameras of the first three others', () => {
    expect([...wantedFrameKeys(state())]).toEqual(['a:camera', 'b:camera', 'c:camera', 'd:camera']);
    const muted = state({
      focus: focus('a', 'screen'),
      participants: [
        { focus: focus('b', 'avatar'), focusName: 'b', speaking: false, videoMuted: true },
        { focus: focus('c', 'camera'), focusName: 'c', speaking: false, videoMuted: true },
        { focus: focus('d', 'camera'), focusName: 'd', speaking: false, videoMuted: false },
      ],
    });
    expect([...wantedFrameKeys(muted)]).toEqual(['a:screen', 'd:camera']);
    expect([...wantedFrameKeys(state({ focus: focus('a', 'avatar'), participants: [] }))]).toEqual([]);
  });

  it('ignores a frame of another room or of a participant beyond the first three', () => {
    const book = new FrameBook();
    book.applyState(state());
    expect(book.accept(frame('e'))).toBeNull();
    expect(book.accept(frame('a', 'camera', 'room-2'))).toBeNull();
    expect(book.accept(frame('a', 'screen'))).toBeNull();
    expect(book.accept(frame('a'))).toBe(1);
  });

  it('keeps only the newest decoded frame of a key and releases the bitmaps it does not keep', () => {
    const book = new FrameBook();
    book.applyState(state());
    const [first, second] = [book.accept(frame('a'))!, book.accept(frame('a'))!];
    const [older, newer] = [bitmap(), bitmap()];
    expect(book.keep(frame('a'), second, newer, 0)).toBe(true);
    expect(book.keep(frame('a'), first, older, 1)).toBe(false);
    expect(older.close).toHaveBeenCalled();
    expect(book.frame('a:camera')?.bitmap).toBe(newer);
    expect(book.live).toEqual(new Set(['a:camera']));
    const replacement = bitmap();
    expect(book.keep(frame('a'), book.accept(frame('a'))!, replacement, 2)).toBe(true);
    expect(newer.close).toHaveBeenCalled();
    const late = bitmap();
    const sequence = book.accept(frame('b'))!;
    expect(book.keep(frame('b'), sequence, late, 3, true)).toBe(false);
    expect(late.close).toHaveBeenCalled();
  });

  it('falls back to the avatar of a key whose frames stopped for 2 s', () => {
    const book = new FrameBook();
    book.applyState(state());
    book.keep(frame('a'), book.accept(frame('a'))!, bitmap(), 1000);
    expect(book.sweep(1000 + FRAME_FRESH_MS - 1)).toBe(false);
    expect(book.live.has('a:camera')).toBe(true);
    expect(book.sweep(1000 + FRAME_FRESH_MS)).toBe(true);
    expect(book.live.size).toBe(0);
  });

  it('drops the frames of a participant no longer shown, and everything for a new room or an end', () => {
    const book = new FrameBook();
    book.applyState(state());
    const kept = [bitmap(), bitmap()];
    book.keep(frame('a'), book.accept(frame('a'))!, kept[0]!, 0);
    book.keep(frame('b'), book.accept(frame('b'))!, kept[1]!, 0);
    book.applyState(state({ participants: [] }));
    expect(kept[1]!.close).toHaveBeenCalled();
    expect(book.live).toEqual(new Set(['a:camera']));
    book.applyState(state({ liveRoomId: 'room-2' }));
    expect(kept[0]!.close).toHaveBeenCalled();
    expect(book.live.size).toBe(0);
    expect(book.end('room-1')).toBe(false);
    expect(book.state).not.toBeNull();
    expect(book.end('room-2')).toBe(true);
    expect(book.state).toBeNull();
  });
});

describe('the desktop pop-out window', () => {
  let bridge: FakeHostBridge;
  let labels: string[];
  beforeEach(() => {
    vi.useFakeTimers();
    labels = ['main', 'notification-service'];
    bridge = createFakeHostBridge({
      'plugin:window|get_all_windows': () => labels,
      'plugin:webview|create_webview_window': (args) => void labels.push(String(args?.label)),
      'plugin:window|hide': () => null,
      'plugin:window|destroy': (args) => void (labels = labels.filter((label) => label !== args?.label)),
    });
  });
  afterEach(() => vi.useRealTimers());
  const created = () => bridge.calls.filter((call) => call.command === 'plugin:webview|create_webview_window');

  it('is created hidden once, and shown when its page says it is ready', async () => {
    const window = new PipWindow(bridge, 8000);
    const first = window.ensure();
    const second = window.ensure();
    await vi.waitFor(() => expect(created()).toHaveLength(1));
    bridge.deliver(PIP_READY_EVENT, null, 'main');
    await vi.advanceTimersByTimeAsync(10);
    bridge.deliver(PIP_READY_EVENT, null, PIP_WINDOW_LABEL);
    expect(await first).toBe(true);
    expect(await second).toBe(true);
    expect(created()[0]!.args).toMatchObject({ label: PIP_WINDOW_LABEL, url: 'call-mini.html', visible: false, focus: false, transparent: true, decorations: false, alwaysOnTop: true, skipTaskbar: true, width: 300, height: 260, minWidth: 288, minHeight: 224, backgroundThrottling: 'disabled' });
    expect(await window.ensure()).toBe(true);
    expect(created()).toHaveLength(1);
  });

  it('fails when the page is not ready within 8 s, and the next try makes the window afresh and waits again', async () => {
    const window = new PipWindow(bridge, 8000);
    const attempt = window.ensure();
    await vi.advanceTimersByTimeAsync(7999);
    let settled = false;
    void attempt.then(() => (settled = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await attempt).toBe(false);
    const again = window.ensure();
    await vi.waitFor(() => expect(created()).toHaveLength(2));
    expect(bridge.calls.filter((call) => call.command === 'plugin:window|destroy').map((call) => call.args)).toEqual([{ label: PIP_WINDOW_LABEL }]);
    bridge.deliver(PIP_READY_EVENT, null, PIP_WINDOW_LABEL);
    expect(await again).toBe(true);
  });

  it("a window left by an earlier page is made afresh once, then kept", async () => {
    labels.push(PIP_WINDOW_LABEL);
    const window = new PipWindow(bridge, 8000);
    const first = window.ensure();
    await vi.waitFor(() => expect(created()).toHaveLength(1));
    bridge.deliver(PIP_READY_EVENT, null, PIP_WINDOW_LABEL);
    expect(await first).toBe(true);
    expect(await window.ensure()).toBe(true);
    expect(created()).toHaveLength(1);
    expect(labels.filter((label) => label === PIP_WINDOW_LABEL)).toHaveLength(1);
  });

  it('a failed creation is forgotten so that the next call tries again', async () => {
    bridge.commands.set('plugin:webview|create_webview_window', () => {
      throw 'a window with the label qiro-call-pip already exists';
    });
    const window = new PipWindow(bridge, 8000);
    expect(await window.ensure()).toBe(false);
    expect(await new PipWindow(bridge, 8000).show('room-1', state())).toBe(false);
    expect(created()).toHaveLength(2);
  });

  it('ends by telling the window and hiding it, ignoring failures', async () => {
    const window = new PipWindow(bridge, 8000);
    bridge.failNext('no window has the label qiro-call-pip');
    await expect(window.end('room-1')).resolves.toBeUndefined();
    await window.end('room-1');
    expect(bridge.calls.filter((call) => call.command === 'plugin:window|hide').map((call) => call.args)).toEqual([{ label: PIP_WINDOW_LABEL }, { label: PIP_WINDOW_LABEL }]);
  });
});

describe('where the window and the frames go', () => {
  it.each([
    [1, { x: 0, y: 0 }, { width: 1280, height: 800 }, { width: 300, height: 260 }, { x: 16, y: 800 - 260 - 16 }],
    [2, { x: 0, y: 64 }, { width: 2560, height: 1536 }, { width: 600, height: 520 }, { x: 16, y: (64 + 1536 - 520 - 32) / 2 }],
    [1.5, { x: 1920, y: 0 }, { width: 1920, height: 1040 }, { width: 450, height: 390 }, { x: (1920 + 24) / 1.5, y: (1040 - 390 - 24) / 1.5 }],
  ])('at scale %d the window goes 16 px from the bottom-left corner of the work area', (scaleFactor, position, size, outer, expected) => {
    expect(bottomLeftPosition({ scaleFactor, workArea: { position, size } }, outer)).toEqual(expected);
  });

  it.each([
    [1920, 1080, 480, 270],
    [640, 480, 480, 360],
    [320, 240, 320, 240],
    [1080, 1920, 270, 480],
    [4000, 1, 480, 1],
  ])('a %ix%i frame is captured at %ix%i', (width, height, capturedWidth, capturedHeight) => {
    expect(captureSize(width, height)).toEqual({ width: capturedWidth, height: capturedHeight });
  });

  it.each([
    [true, undefined, 'relay-window'],
    [true, {}, 'relay-window'],
    [false, {}, 'document-pip'],
    [false, undefined, 'none'],
  ])('in the desktop %j with document picture-in-picture %j the surface is %s', (desktop, api, kind) => {
    expect(pipSurfaceKind(desktop, api as never)).toBe(kind);
  });
});
