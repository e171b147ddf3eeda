import { act, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CallParticipant } from '../room/call-room';
import { TestRoom } from '../room/test-room';
import { HAND_CHIME_LOCK } from './hand-chime';
import { handAnnouncement, handRaisedAt, newlyRaised, orderByHand, raisedHands } from './hand-rules';
import { HandRaiseAnnouncer } from './HandRaiseAnnouncer';
import { useRaisedHands } from './use-raised-hands';

const { toastSpy } = vi.hoisted(() => ({ toastSpy: vi.fn() }));
vi.mock('../../kit/toast/toaster', () => ({ toast: Object.assign(toastSpy, { error: vi.fn() }) }));
vi.mock('./hand-chime', async (original) => ({ ...(await original<typeof import('./hand-chime')>()), playHandChime: vi.fn() }));

const person = (identity: string, hand?: string, extra: Partial<CallParticipant> = {}): CallParticipant => ({
  identity,
  isLocal: false,
  microphoneEnabled: false,
  camera: null,
  screenShare: null,
  audio: [],
  attributes: hand === undefined ? {} : { hand },
  ...extra,
});

describe('reading a raised hand', () => {
  it.each([
    [undefined, null],
    ['', null],
    ['abc', null],
    ['Infinity', null],
    ['1700000000000', 1700000000000],
    ['12.5', 12.5],
  ])('the attribute %j reads as %j', (hand, at) => {
    expect(handRaisedAt(hand === undefined ? {} : { hand })).toBe(at);
  });

  it('orders raised hands first by raise time and keeps the others in their order', () => {
    const participants = [person('me', ''), person('a'), person('b', '300'), person('c', 'abc'), person('d', '100'), person('e', '200')];
    const order = orderByHand(participants, raisedHands(participants)).map((participant) => participant.identity);
    expect(order).toEqual(['d', 'e', 'b', 'me', 'a', 'c']);
  });
});

describe('announcing raised hands', () => {
  const names: Record<string, string> = { a: 'سارا', b: 'علی' };
  it.each([
    [[], ['a'], null, 'سارا دست بلند کرد'],
    [['a'], ['a'], null, null],
    [[], ['me'], 'me', null],
    [[], ['a', 'me'], 'me', 'سارا دست بلند کرد'],
    [['a'], ['a', 'b'], null, 'علی دست بلند کرد'],
    [[], ['a', 'b'], 'me', '۲ نفر دست بلند کردند'],
    [['a', 'b'], ['b'], null, null],
  ])('from %j to %j (local %j) says %j', (before, after, local, text) => {
    expect(handAnnouncement(newlyRaised(new Set(before), new Set(after), local), (identity) => names[identity] ?? '')).toBe(text);
  });

  beforeEach(() => toastSpy.mockClear());

  it('remembers the first set it sees, then announces each new raise once, again when repeated', async () => {
    const { playHandChime: chime } = await import('./hand-chime');
    const view = render(<HandRaiseAnnouncer raised={new Set(['a'])} nameFor={(identity) => names[identity]!} localIdentity="me" />);
    expect(toastSpy).not.toHaveBeenCalled();
    view.rerender(<HandRaiseAnnouncer raised={new Set(['a', 'b'])} nameFor={(identity) => names[identity]!} localIdentity="me" />);
    expect(toastSpy).toHaveBeenCalledWith('علی دست بلند کرد');
    expect(screen.getByTestId('hand-announcer').textContent).toBe('علی دست بلند کرد');
    view.rerender(<HandRaiseAnnouncer raised={new Set(['a'])} nameFor={(identity) => names[identity]!} localIdentity="me" />);
    view.rerender(<HandRaiseAnnouncer raised={new Set(['a', 'b'])} nameFor={(identity) => names[identity]!} localIdentity="me" />);
    expect(toastSpy).toHaveBeenCalledTimes(2);
    expect(chime).toHaveBeenCalledTimes(2);
  });
});

describe('the hand chime', () => {
  it('plays only where the chime lock is free at once, and holds it until playback started', async () => {
    const { playHandChime: real } = await vi.importActual<typeof import('./hand-chime')>('./hand-chime');
    const held: string[] = [];
    const locks = {
      request: vi.fn(async (name: string, options: LockOptions, callback: (lock: Lock | null) => unknown) => {
        held.push(`${name} ${String(options.ifAvailable)}`);
        return callback(held.length === 1 ? ({ name } as Lock) : null);
      }),
    };
    const play = vi.fn(async () => undefined);
    real(locks as unknown as LockManager, play);
    real(locks as unknown as LockManager, play);
    await vi.waitFor(() => expect(locks.request).toHaveBeenCalledTimes(2));
    expect(held).toEqual([`${HAND_CHIME_LOCK} true`, `${HAND_CHIME_LOCK} true`]);
    expect(play).toHaveBeenCalledTimes(1);
    const without = vi.fn(async () => Promise.reject(new Error('autoplay refused')));
    expect(() => real(undefined, without)).not.toThrow();
    expect(without).toHaveBeenCalledTimes(1);
  });
});

describe('the local hand', () => {
  afterEach(() => vi.useRealTimers());

  function setUp(microphoneEnabled: boolean) {
    const room = new TestRoom();
    room.setSnapshot({ participants: [person('me', undefined, { isLocal: true, microphoneEnabled }), person('a')] });
    const hook = renderHook(() => useRaisedHands(room, room.snapshot().participants));
    const mic = (on: boolean) =>
      act(() => room.setSnapshot({ participants: room.snapshot().participants.map((participant) => (participant.isLocal ? { ...participant, microphoneEnabled: on } : participant)) }));
    return { room, hook, mic, rerender: () => hook.rerender() };
  }

  it('toggles the attribute to the raise time and back to empty', async () => {
    vi.useFakeTimers({ now: 1_700_000_000_123, toFake: ['Date'] });
    const { room, hook } = setUp(false);
    await act(async () => hook.result.current.toggle());
    hook.rerender();
    expect(hook.result.current.isLocalRaised).toBe(true);
    expect(hook.result.current.raised).toEqual(new Set(['me']));
    await act(async () => hook.result.current.toggle());
    hook.rerender();
    expect(room.calls.filter((call) => call.startsWith('attributes'))).toEqual(['attributes {"hand":"1700000000123"}', 'attributes {"hand":""}']);
    expect(hook.result.current.isLocalRaised).toBe(false);
  });

  it('turning the microphone on lowers the hand; muting does nothing', async () => {
    const { room, hook, mic } = setUp(false);
    await act(async () => hook.result.current.toggle());
    hook.rerender();
    mic(true);
    hook.rerender();
    await vi.waitFor(() => expect(room.calls.at(-1)).toBe('attributes {"hand":""}'));
    hook.rerender();
    expect(hook.result.current.isLocalRaised).toBe(false);
  });

  it('a hand raised while the microphone is on stays up until the microphone is muted and turned on again', async () => {
    const { room, hook, mic } = setUp(true);
    await act(async () => hook.result.current.toggle());
    hook.rerender();
    mic(true);
    hook.rerender();
    expect(hook.result.current.isLocalRaised).toBe(true);
    mic(false);
    hook.rerender();
    expect(hook.result.current.isLocalRaised).toBe(true);
    mic(true);
    hook.rerender();
    await vi.waitFor(() => expect(room.calls.at(-1)).toBe('attributes {"hand":""}'));
  });
});
