import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCardLife } from './card-life';

function Card({ onExpire }: { onExpire(): void }) {
  const { fading, holdHandlers } = useCardLife(onExpire);
  return (
    <article aria-label="card" data-fading={fading} {...holdHandlers}>
      <button type="button">open</button>
    </article>
  );
}

function mount() {
  const onExpire = vi.fn();
  render(<Card onExpire={onExpire} />);
  const card = screen.getByRole('article', { name: 'card' });
  const advance = (ms: number) => act(() => void vi.advanceTimersByTime(ms));
  return { onExpire, card, advance, fading: () => card.dataset.fading === 'true' };
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('the life of an ordinary card', () => {
  it('starts fading at 5250 ms and runs out at 7000 ms', () => {
    const { onExpire, advance, fading } = mount();
    advance(5249);
    expect(fading()).toBe(false);
    advance(1);
    expect(fading()).toBe(true);
    advance(1749);
    expect(onExpire).not.toHaveBeenCalled();
    advance(1);
    expect(onExpire).toHaveBeenCalledTimes(1);
  });

  it('hovered at 6000 ms it keeps fading and runs out only 1000 ms after the pointer leaves', () => {
    const { onExpire, card, advance, fading } = mount();
    advance(6000);
    fireEvent.pointerEnter(card);
    advance(60_000);
    expect(fading()).toBe(true);
    expect(onExpire).not.toHaveBeenCalled();
    fireEvent.pointerLeave(card);
    advance(999);
    expect(onExpire).not.toHaveBeenCalled();
    advance(1);
    expect(onExpire).toHaveBeenCalledTimes(1);
  });

  it('focus inside stops the clock until it leaves the card, also while the pointer comes and goes', () => {
    const { onExpire, card, advance, fading } = mount();
    advance(2000);
    fireEvent.focus(screen.getByRole('button', { name: 'open' }));
    fireEvent.pointerEnter(card);
    fireEvent.pointerLeave(card);
    advance(10_000);
    expect([fading(), onExpire.mock.calls.length]).toEqual([false, 0]);
    fireEvent.blur(screen.getByRole('button', { name: 'open' }), { relatedTarget: null });
    advance(3249);
    expect(fading()).toBe(false);
    advance(1);
    expect(fading()).toBe(true);
    advance(1750);
    expect(onExpire).toHaveBeenCalledTimes(1);
  });
});
