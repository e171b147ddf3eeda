import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeHostBridge, type FakeHostBridge } from '../../../desktop/host-bridge-fake';
import type { CallParticipant } from '../room/call-room';
import { CallRoomFactoryProvider, LiveRoomProvider } from '../room/LiveRoomProvider';
import { TestRoom } from '../room/test-room';
import { HandsAndEmotesProvider } from '../session/hands-and-emotes';
import { PIP_READY_EVENT } from './pip-channel';
import { PIP_WINDOW_LABEL } from './pip-window';
import { usePipSurface } from './use-pip-surface';

vi.mock('../host/people', () => ({ usePeopleById: () => new Map(), personName: () => 'کاربر' }));

const participant = (identity: string, isLocal: boolean): CallParticipant => ({
  identity,
  isLocal,
  microphoneEnabled: true,
  camera: null,
  screenShare: null,
  audio: [],
  attributes: {},
});

function Surface() {
  const pip = usePipSurface({ liveRoomId: 'room-1', title: 'تیم', status: null, onExpand: () => undefined, onLeave: () => undefined });
  return (
    <>
      {pip.portal}
      <span data-testid="open">{String(pip.isOpen)}</span>
      <button type="button" onClick={pip.popOut}>
        pop
      </button>
    </>
  );
}

describe('the desktop pop-out surface', () => {
  let bridge: FakeHostBridge;
  let main: { visible: boolean; minimized: boolean; focused: boolean };
  let labels: string[];
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    main = { visible: true, minimized: false, focused: true };
    labels = ['main', 'notification-service'];
    bridge = createFakeHostBridge({
      'plugin:window|is_visible': () => main.visible,
      'plugin:window|is_minimized': () => main.minimized,
      'plugin:window|is_focused': () => main.focused,
      'plugin:window|get_all_windows': () => labels,
      'plugin:webview|create_webview_window': (args) => void labels.push(String(args?.label)),
      'plugin:window|hide': () => null,
    });
    window.__QIRO_HOST__ = bridge;
  });
  afterEach(() => {
    cleanup();
    delete window.__QIRO_HOST__;
    vi.useRealTimers();
  });

  async function mount() {
    const room = new TestRoom();
    room.setSnapshot({ participants: [participant('me', true), participant('a', false)] });
    render(
      <QueryClientProvider client={new QueryClient()}>
        <CallRoomFactoryProvider value={() => room}>
          <LiveRoomProvider credential="c" mediaUrl="wss://media.test">
            <HandsAndEmotesProvider liveRoomId="room-1">
              <Surface />
            </HandsAndEmotesProvider>
          </LiveRoomProvider>
        </CallRoomFactoryProvider>
      </QueryClientProvider>,
    );
    await act(() => vi.advanceTimersByTimeAsync(0));
  }
  const isOpen = () => screen.getByTestId('open').textContent;
  const hides = () => bridge.calls.filter((call) => call.command === 'plugin:window|hide').length;

  it('a pop-out whose window never gets ready gives the call back to the main window', async () => {
    await mount();
    await act(async () => screen.getByText('pop').click());
    expect(isOpen()).toBe('true');
    await act(() => vi.advanceTimersByTimeAsync(8000));
    expect(isOpen()).toBe('false');
    expect(bridge.calls.filter((call) => call.command === 'plugin:webview|create_webview_window')).toHaveLength(1);
  });

  it('shows the window while the main window is away and ends it when the main window is back', async () => {
    await mount();
    expect(isOpen()).toBe('false');
    main.focused = false;
    await act(() => vi.advanceTimersByTimeAsync(1000));
    bridge.deliver(PIP_READY_EVENT, null, 'main');
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(isOpen()).toBe('false');
    bridge.deliver(PIP_READY_EVENT, null, PIP_WINDOW_LABEL);
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(isOpen()).toBe('true');
    const hidden = hides();
    main.focused = true;
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(isOpen()).toBe('false');
    expect(hides()).toBe(hidden + 1);
  });

  it('a failed read of the main window counts as present', async () => {
    bridge.commands.set('plugin:window|is_focused', () => {
      throw 'command plugin:window|is_focused is not allowed for the window main';
    });
    await mount();
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(isOpen()).toBe('false');
    expect(bridge.calls.some((call) => call.command === 'plugin:webview|create_webview_window')).toBe(false);
  });
});
