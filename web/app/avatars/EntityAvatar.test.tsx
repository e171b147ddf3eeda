import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { createStore, Provider } from 'jotai';
import { afterEach, describe, expect, test } from 'vitest';
import { stripUnsignedPresignCacheBust } from './avatar-address';
import { EntityAvatar } from './EntityAvatar';
import { presenceByUserIdAtom } from '../chat/atoms';
import { avatarPresence, inCallPersonIdsAtom, type PresenceFacts } from './presence';

afterEach(cleanup);

const facts = (changes: Partial<PresenceFacts>): PresenceFacts => ({
  variant: 'beam',
  presenceMode: 'default',
  seed: 'p1',
  selfId: 'me',
  presence: undefined,
  inCall: false,
  ...changes,
});

describe('presence dot', () => {
  test.each([
    ['busy in a call while offline', facts({ inCall: true, presence: 'offline' }), 'busy'],
    ['away counts as online', facts({ presence: 'away' }), 'online'],
    ['the signed-in person is never online', facts({ seed: 'me', presence: 'online' }), null],
    ['the signed-in person in a call is busy', facts({ seed: 'me', inCall: true }), 'busy'],
    ['hidden', facts({ presenceMode: 'hidden', inCall: true }), null],
    ['not a person', facts({ variant: 'bauhaus', presence: 'online' }), null],
  ])('%s', (_name, input, expected) => {
    expect(avatarPresence(input)).toBe(expected);
  });

  test('the avatar draws the dot from the presence atoms', () => {
    const store = createStore();
    store.set(presenceByUserIdAtom, { p1: 'online' });
    const { container } = render(
      <Provider store={store}>
        <EntityAvatar seed="p1" />
      </Provider>,
    );
    expect(container.querySelector('[data-avatar-presence]')?.getAttribute('data-avatar-presence')).toBe('online');
    act(() => store.set(inCallPersonIdsAtom, new Set(['p1'])));
    expect(container.querySelector('[data-avatar-presence]')?.getAttribute('data-avatar-presence')).toBe('busy');
  });
});

test('the generated picture stays until the image has loaded, and returns when it fails', () => {
  const { container } = render(<EntityAvatar seed="p1" src="https://a.test/x.png" alt="علی" />);
  const image = container.querySelector('img[alt="علی"]')!;
  expect(container.querySelector('[data-slot="generated-avatar"]')).not.toBeNull();
  fireEvent.load(image);
  expect(container.querySelector('[data-slot="generated-avatar"]')).toBeNull();
  fireEvent.error(image);
  expect(container.querySelector('[data-slot="generated-avatar"]')).not.toBeNull();
});

test('a seed drawn once is shown again as one image of the same picture', () => {
  const first = render(<EntityAvatar seed="seed-once" presenceMode="hidden" />);
  const drawn = first.container.querySelector('[data-slot="generated-avatar"] svg')!.outerHTML;
  const again = render(<EntityAvatar seed="seed-once" presenceMode="hidden" />);
  const picture = again.container.querySelector<HTMLImageElement>('img[data-slot="generated-avatar"]')!;
  expect(again.container.querySelector('svg')).toBeNull();
  expect(decodeURIComponent(picture.getAttribute('src')!)).toBe(`data:image/svg+xml;charset=utf-8,${drawn}`);
  const other = render(<EntityAvatar seed="seed-other" presenceMode="hidden" />);
  expect(other.container.querySelector('[data-slot="generated-avatar"] svg')).not.toBeNull();
});

test.each([
  ['', undefined],
  [null, undefined],
  ['https://s.test/a.png?X-Amz-Signature=abc&v=123', 'https://s.test/a.png?X-Amz-Signature=abc'],
  ['https://s.test/a.png?x=1&v=123', 'https://s.test/a.png?x=1&v=123'],
])('stripUnsignedPresignCacheBust(%j)', (address, expected) => {
  expect(stripUnsignedPresignCacheBust(address)).toBe(expected);
});
