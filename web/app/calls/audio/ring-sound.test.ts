// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { isBusyFor, ringSoundWanted } from '../ring-rules';
import type { LoopedSound } from './looped-sound';
import { playRingOnce, RING_LEADER_LOCK, RingLeadership } from './ring-sound';

// One origin's lock manager as the tabs share it: a lock asked for if-available is granted only
// while nobody holds it.
function sharedLocks() {
  const held = new Set<string>();
  return {
    held,
    request: (async (name: string, _options: LockOptions, callback: (lock: Lock | null) => Promise<void> | undefined) => {
      if (held.has(name)) return callback(null);
      held.add(name);
      try {
        return await callback({ name, mode: 'exclusive' } as Lock);
      } finally {
        held.delete(name);
      }
    }) as unknown as LockManager['request'],
  };
}

function tab(locks: ConstructorParameters<typeof RingLeadership>[0], leadership = new RingLeadership(locks)) {
  const sound: LoopedSound & { playing: boolean } = {
    playing: false,
    play: vi.fn(async () => void (sound.playing = true)),
    stop: vi.fn(() => void (sound.playing = false)),
  };
  return { sound, environment: { leadership, createSound: () => sound } };
}

describe('the ring sound across tabs', () => {
  it('plays in exactly one of two tabs, and the other may take over once the first stops', async () => {
    const locks = sharedLocks();
    const first = tab(locks);
    const second = tab(locks);
    const stopFirst = playRingOnce(first.environment);
    const stopSecond = playRingOnce(second.environment);
    await vi.waitFor(() => expect(first.sound.playing).toBe(true));
    expect(second.sound.playing).toBe(false);
    expect(locks.held.has(RING_LEADER_LOCK)).toBe(true);

    stopFirst();
    stopSecond();
    await vi.waitFor(() => expect(locks.held.has(RING_LEADER_LOCK)).toBe(false));
    expect(first.sound.stop).toHaveBeenCalled();
    const next = tab(locks);
    playRingOnce(next.environment);
    await vi.waitFor(() => expect(next.sound.playing).toBe(true));
  });

  it('a tab that stops and starts again at once keeps its own claim', async () => {
    const locks = sharedLocks();
    const leadership = new RingLeadership(locks);
    const first = tab(locks, leadership);
    const stopEarly = playRingOnce(first.environment);
    stopEarly();
    const again = tab(locks, leadership);
    playRingOnce(again.environment);
    await vi.waitFor(() => expect(again.sound.playing).toBe(true));
    expect(first.sound.playing).toBe(false);
  });

  it('plays without a lock where the browser has no locks, and a refused start is ignored', async () => {
    const quiet = tab(undefined);
    quiet.sound.play = vi.fn(async () => Promise.reject(new DOMException('autoplay', 'NotAllowedError')));
    const stop = playRingOnce(quiet.environment);
    await vi.waitFor(() => expect(quiet.sound.play).toHaveBeenCalled());
    stop();
    expect(quiet.sound.stop).toHaveBeenCalled();
  });

  it.each([
    ['a fresh ring', { handled: false, busy: false, audible: true, secondsLeft: 20 }, true],
    ['a ring already answered or declined', { handled: true, busy: false, audible: true, secondsLeft: 20 }, false],
    ['a ring while in another call', { handled: false, busy: true, audible: true, secondsLeft: 20 }, false],
    ['a muted ring', { handled: false, busy: false, audible: false, secondsLeft: 20 }, false],
    ['an expired ring', { handled: false, busy: false, audible: true, secondsLeft: 0 }, false],
  ])('sounds for %s: %s', (_name, facts, wanted) => {
    expect(ringSoundWanted(facts)).toBe(wanted);
  });

  it.each([
    ['no call', null, false],
    ['the ringing call itself', 'room-a', false],
    ['another call', 'room-b', true],
  ])('is busy with %s: %s', (_name, active, busy) => {
    expect(isBusyFor({ liveRoomId: 'room-a' }, active)).toBe(busy);
  });
});
