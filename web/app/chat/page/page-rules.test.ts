// @vitest-environment node
import { describe, expect, test } from 'vitest';
import type { ChatMember } from '../../contracts/chat';
import { message, ME, PEER } from '../test-fixtures';
import { memberNameMap, promoteConversation, readBySet, readPositionCandidate, routeConversationId } from './page-rules';
import { pinLabel } from './PinnedMessages';
import { statusText } from './ConversationHeader';
import { conversation } from '../test-fixtures';

const THIRD = '00000000-0000-4000-8000-000000000003';
const member = (userId: string, lastReadMessageId: string | null, fullName: string | null = null): ChatMember =>
  ({ userId, role: 'member', lastReadMessageId, user: { id: userId, fullName, avatarUrl: null } }) as ChatMember;

describe('kept conversations', () => {
  const ten = Array.from({ length: 10 }, (_, index) => `c${index}`);
  test.each([
    ['a new one goes first', ['a', 'b'], 'c', ['c', 'a', 'b']],
    ['a kept one moves to the front', ['a', 'b', 'c'], 'c', ['c', 'a', 'b']],
    ['the eleventh drops the least recent', ten, 'new', ['new', ...ten.slice(0, 9)]],
  ])('%s', (_name, kept, id, expected) => {
    expect(promoteConversation(kept, id)).toEqual(expected);
  });
});

describe('the address', () => {
  test.each([
    ['a service id', '0190f3c2-7a1b-7c3d-9e4f-a1b2c3d4e5f6', '0190f3c2-7a1b-7c3d-9e4f-a1b2c3d4e5f6'],
    ['an encoded path', '..%2Fadmin', null],
    ['a dotted path', '../../v1/admin/users', null],
    ['nothing', undefined, null],
  ])('%s', (_name, value, expected) => {
    expect(routeConversationId(value)).toBe(expected);
  });
});

describe('read position', () => {
  test.each([
    ['the newest real message', [message('a', 1), message('b', 2)], 'b'],
    ['an optimistic one is passed over', [message('a', 1), message('temp-x', 2)], 'a'],
    ['failed and queued ones are passed over', [message('a', 1), message('b', 2, { _status: 'failed' }), message('c', 3, { _status: 'pending' })], 'a'],
    ['none', [message('temp-x', 1)], null],
  ])('%s', (_name, messages, expected) => {
    expect(readPositionCandidate(messages)).toBe(expected);
  });
});

describe('read by the other side', () => {
  const messages = [message('a', 1), message('b', 2), message('c', 3)];
  test.each([
    ['up to the furthest other reader', [member(ME, 'c'), member(PEER, 'a'), member(THIRD, 'b')], ['a', 'b']],
    ["one's own position does not count", [member(ME, 'c')], []],
    ['a position outside the loaded pages counts nothing', [member(PEER, 'zzz')], []],
    ['members not loaded', undefined, []],
  ])('%s', (_name, members, expected) => {
    expect([...readBySet(messages, members, ME)]).toEqual(expected);
  });
});

test('names: directory, then members, then senders; an empty member name keeps the earlier one', () => {
  const names = memberNameMap(
    [{ id: PEER, fullName: ' سارا ' }, { id: THIRD, fullName: 'علی' }],
    [member(PEER, null, ''), member(THIRD, null, 'علی رضایی'), member('u4', null, null)],
    [message('m', 1, { senderId: THIRD, sender: { fullName: 'علی ر.', avatarUrl: null } })],
  );
  expect(Object.fromEntries(names)).toEqual({ [PEER]: 'سارا', [THIRD]: 'علی ر.', u4: 'کاربر' });
});

describe('header and pins texts', () => {
  test.each([
    ['saved', conversation('s', { type: 'saved' }), false, 'یادداشت\u200cها و پیام\u200cهای ذخیره\u200cشده شما'],
    ['direct, peer online', conversation('d', { type: 'direct' }), true, 'آنلاین'],
    ['direct, no presence', conversation('d', { type: 'direct' }), false, 'آفلاین'],
    ['group', conversation('g', { memberCount: 12 }), false, '12 عضو'],
  ])('status of %s', (_name, subject, online, expected) => {
    expect(statusText(subject, online)).toBe(expected);
  });

  test.each([
    [0, 1, 'پیام سنجاق\u200cشده'],
    [2, 3, 'پیام سنجاق\u200cشده #۳'],
  ])('pin %i of %i', (index, total, expected) => {
    expect(pinLabel(index, total)).toBe(expected);
  });
});
