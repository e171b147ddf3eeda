// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { testDisplayModel } from '../../app/contracts/notifications/notification-fixtures';
import { isOnScreen, NO_CARDS, putOnScreen, takeOff, type Presentation, type ToastCards } from './toast-cards';

const card = (id: string, kind: 'notification' | 'overflow' | 'ring' = 'notification', count = 1): Presentation => ({
  presentationId: id,
  model: testDisplayModel({ kind, count, ...(kind === 'ring' ? { expiresAt: '2026-08-01T14:13:03.879Z' } : {}) }),
});

function putAll(...presentations: Presentation[]): { cards: ToastCards; pushedOut: string[] } {
  let cards = NO_CARDS;
  const pushedOut: string[] = [];
  for (const presentation of presentations) {
    const result = putOnScreen(cards, presentation);
    cards = result.cards;
    pushedOut.push(...result.pushedOut);
  }
  return { cards, pushedOut };
}

const ids = (cards: ToastCards) => [cards.ring?.presentationId ?? null, cards.ordinary.map((entry) => entry.presentationId)];

describe('cards on screen', () => {
  it.each([
    ['a fourth ordinary card keeps the three newest and pushes out the oldest', [card('a'), card('b'), card('c'), card('d')], [null, ['b', 'c', 'd']], ['a']],
    ['a card already shown is replaced in place', [card('a'), card('b'), card('a', 'overflow', 4)], [null, ['a', 'b']], []],
    ['two rings leave only the newest, unreported', [card('r1', 'ring'), card('a'), card('r2', 'ring')], ['r2', ['a']], []],
    ['a ring never counts towards the three', [card('a'), card('b'), card('c'), card('r', 'ring')], ['r', ['a', 'b', 'c']], []],
  ])('%s', (_name, presentations, expected, pushedOut) => {
    const result = putAll(...presentations);
    expect(ids(result.cards)).toEqual(expected);
    expect(result.pushedOut).toEqual(pushedOut);
  });

  it('replacing in place takes the new model', () => {
    expect(putAll(card('a'), card('a', 'overflow', 4)).cards.ordinary[0]?.model.count).toBe(4);
  });

  it('takes a ring or an ordinary card off by id', () => {
    const { cards } = putAll(card('r', 'ring'), card('a'), card('b'));
    expect(ids(takeOff(cards, 'r'))).toEqual([null, ['a', 'b']]);
    expect(ids(takeOff(cards, 'a'))).toEqual(['r', ['b']]);
    expect(takeOff(cards, 'unknown')).toEqual(cards);
    expect(['r', 'a', 'gone'].map((id) => isOnScreen(takeOff(cards, 'b'), id))).toEqual([true, true, false]);
    expect(isOnScreen(takeOff(cards, 'r'), 'r')).toBe(false);
  });
});
