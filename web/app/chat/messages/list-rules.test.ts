import { describe, expect, test, vi } from 'vitest';
import type { ChatMessage } from '../../contracts/chat';
import { resolveEmojiConfig } from '../../emoji/config';
import { message, ME, PEER } from '../test-fixtures';
import { bubbleLayout, callSystemText, formatCallDuration, isBigEmoji, isUuid, reactorSummary, typingText } from './bubble-rules';
import { buildSenderGroups, pageStartIds, reconcileVirtualWindow, VIRTUAL_INDEX_ORIGIN } from './grouping';
import { markOccurrences, renderMessageHtml, unmark } from './message-html';
import { contextMenuActions, hoverMenuActions, saveableAttachments } from './menu-items';
import { placeCard } from './MentionUserCard';
import { centringDistance, keepsEnd, leftTheEnd, REVEAL_HOLD_MS, revealStep, shouldFollow, showJumpToLatest, type RevealFrame } from './scroll-rules';

const THIRD = '00000000-0000-4000-8000-000000000003';
const local = (day: number, hour: number, minute = 0) => new Date(2026, 2, day, hour, minute).toISOString();
const NOW = new Date(2026, 2, 20, 12, 0);
const shape = (messages: ChatMessage[], starts: string[] = []) =>
  buildSenderGroups(messages, new Set(starts), ME, NOW).map((group) => ({ ids: group.messages.map((entry) => entry.id), separator: group.showDateSeparator }));

describe('sender groups', () => {
  test.each([
    ['one sender at 09:00 and 18:00 of one day: one group', [message('a', 0, { createdAt: local(10, 9) }), message('b', 0, { createdAt: local(10, 18) })], [], [{ ids: ['a', 'b'], separator: true }]],
    [
      'the same two across midnight: two groups, the second under a separator',
      [message('a', 0, { createdAt: local(10, 23, 50) }), message('b', 0, { createdAt: local(11, 0, 10) })],
      [],
      [{ ids: ['a'], separator: true }, { ids: ['b'], separator: true }],
    ],
    [
      'a call record between two messages of one sender splits them',
      [message('a', 0, { createdAt: local(10, 9) }), message('c', 0, { createdAt: local(10, 10), kind: 'callEnded' }), message('b', 0, { createdAt: local(10, 11) })],
      [],
      [{ ids: ['a'], separator: true }, { ids: ['c'], separator: false }, { ids: ['b'], separator: false }],
    ],
    [
      'a page start begins a group',
      [message('a', 0, { createdAt: local(10, 9) }), message('b', 0, { createdAt: local(10, 10) })],
      ['b'],
      [{ ids: ['a'], separator: true }, { ids: ['b'], separator: false }],
    ],
    [
      'another sender begins a group',
      [message('a', 0, { createdAt: local(10, 9) }), message('b', 0, { createdAt: local(10, 10), senderId: ME })],
      [],
      [{ ids: ['a'], separator: true }, { ids: ['b'], separator: false }],
    ],
  ])('%s', (_name, messages, starts, expected) => {
    expect(shape(messages, starts)).toEqual(expected);
  });

  test('own groups are marked and the day label names today', () => {
    const [group] = buildSenderGroups([message('a', 0, { senderId: ME, createdAt: local(20, 9) })], new Set(), ME, NOW);
    expect(group).toMatchObject({ isOwn: true, isSystem: false, dateLabel: 'امروز' });
  });

  test('page starts are the oldest item of each newest-first page', () => {
    expect([...pageStartIds([{ items: [{ id: 'c' }, { id: 'b' }] }, { items: [{ id: 'a' }] }, { items: [] }])]).toEqual(['b', 'a']);
  });
});

describe('first item index', () => {
  test.each([
    ['first render', [], VIRTUAL_INDEX_ORIGIN, ['a', 'b'], VIRTUAL_INDEX_ORIGIN],
    ['three older groups prepended', ['d', 'e'], VIRTUAL_INDEX_ORIGIN, ['a', 'b', 'c', 'd', 'e'], VIRTUAL_INDEX_ORIGIN - 3],
    ['a newer group appended', ['d', 'e'], 999_997, ['d', 'e', 'f'], 999_997],
    ['the first group gone, the second survives', ['d', 'e'], VIRTUAL_INDEX_ORIGIN, ['a', 'e'], VIRTUAL_INDEX_ORIGIN],
    ['nothing survives a jump', ['d', 'e'], 999_000, ['x', 'y'], VIRTUAL_INDEX_ORIGIN],
  ])('%s', (_name, before, first, after, expected) => {
    expect(reconcileVirtualWindow(before, first, after)).toBe(expected);
  });
});

const voice = { id: 'v', category: 'voice', fileName: 'voice.webm' };
const image = { id: 'i', category: 'image', fileName: 'a.webp' };
const file = { id: 'f', category: 'file', fileName: 'a.pdf' };
const reply = { id: 'r', senderId: PEER, content: '<p>x</p>', kind: 'user' as const, createdAt: local(1, 1), attachments: [] };

describe('bubble layout', () => {
  test.each([
    ['a call record', { kind: 'callMissed' as const }, 'system', false],
    ['a sticky note', { content: '<div data-type="sticky-note" data-note-id="n1">x</div>' }, 'sticky-note', false],
    ['one voice note alone', { content: '', attachments: [voice] }, 'audio', false],
    ['one voice note with a caption', { content: '<p>گوش کن</p>', attachments: [voice] }, 'bubble', false],
    ['pictures only', { content: '', attachments: [image, { ...image, id: 'i2' }] }, 'standalone', false],
    ['files only', { content: '<p>گزارش</p>', attachments: [file] }, 'standalone', false],
    ['a picture and a file', { content: '', attachments: [image, file] }, 'bubble', false],
    ['a picture in a reply', { content: '', attachments: [image], replyTo: reply }, 'bubble', false],
    ['only a thumbs-up', { content: '<p>👍</p>' }, 'bubble', true],
    ['a thumbs-up and a word', { content: '<p>👍 عالی</p>' }, 'bubble', false],
    ['a thumbs-up in a reply', { content: '<p>👍</p>', replyTo: reply }, 'bubble', false],
    ['an emoji written as an entity', { content: '<p>&#x1F600;</p>' }, 'bubble', true],
    ['a keycap', { content: '<p>1\uFE0F\u20E3</p>' }, 'bubble', true],
    ['a technologist joined across markup', { content: '<p>👨<b>\u200D💻</b></p>' }, 'bubble', true],
    ['a word only', { content: '<p>سلام</p>' }, 'bubble', false],
    ['a digit only', { content: '<p>1</p>' }, 'bubble', false],
  ])('%s', (_name, fields, layout, big) => {
    const subject = message('m', 0, fields as Partial<ChatMessage>);
    expect([bubbleLayout(subject), isBigEmoji(subject)]).toEqual([layout, big]);
  });
});

describe('texts of a row', () => {
  const names = new Map([
    [PEER, 'سارا'],
    [THIRD, ' علی '],
  ]);
  test.each([
    ['me alone', [ME], 'شما'],
    ['me listed first', [PEER, ME], 'شما و سارا'],
    ['three names', [PEER, ME, THIRD], 'شما، سارا و علی'],
    ['an unknown person', ['00000000-0000-4000-8000-000000000009'], 'کاربر'],
    ['five people', [PEER, ME, THIRD, 'u4', 'u5'], 'شما، سارا و ۳ نفر دیگر'],
  ])('reactors: %s', (_name, users, expected) => {
    expect(reactorSummary(users, ME, names)).toBe(expected);
  });

  test.each([
    [Number.NaN, null],
    [-1, null],
    ['12', null],
    [59.4, '59 ثانیه'],
    [89, '1 دقیقه'],
    [3_569, '59 دقیقه'],
    [3_599, '1 ساعت'],
    [3_600, '1 ساعت'],
    [5_400, '1 ساعت و 30 دقیقه'],
  ])('call duration of %s', (seconds, expected) => {
    expect(formatCallDuration(seconds)).toBe(expected);
  });

  test.each([
    ['callEnded', { durationSeconds: 125, participantIds: [ME, PEER] }, 'تماس پایان یافت · 2 دقیقه · 2 نفر'],
    ['callEnded', { participantIds: [] }, 'تماس پایان یافت'],
    ['callMissed', null, 'تماس بی\u200cپاسخ'],
  ])('call record %s', (kind, payload, expected) => {
    expect(callSystemText(kind, payload)).toBe(expected);
  });

  test.each([
    [['سارا'], 'سارا در حال نوشتن است'],
    [['سارا', 'علی'], 'سارا و علی در حال نوشتن هستند'],
    [['سارا', 'علی', 'رضا', 'مینا'], 'سارا و 3 نفر دیگر در حال نوشتن هستند'],
  ])('typing %j', (typing, expected) => {
    expect(typingText(typing)).toBe(expected);
  });
});

describe('menus', () => {
  test.each([
    ['own message with text where pins are allowed', { senderId: ME }, true, true, ['copy', 'pin', 'save', 'select', 'edit', 'delete'], ['reply', 'forward', 'select', 'copy', 'pin', 'save', 'edit', 'delete']],
    ["another's pinned message, no pin rights", { isPinned: true }, false, false, ['copy', 'save', 'select'], ['reply', 'forward', 'select', 'copy', 'save']],
    [
      'a pinned picture with an address',
      { content: '', isPinned: true, attachments: [{ ...image, url: '/a.webp' }] },
      false,
      true,
      ['unpin', 'saveToMySpace', 'save', 'select'],
      ['reply', 'forward', 'select', 'copy', 'download', 'saveToMySpace', 'unpin', 'save'],
    ],
    [
      'an own picture still uploading',
      { senderId: ME, content: '', attachments: [{ ...image, _localId: 'l1', _uploadStatus: 'uploading' }] },
      true,
      false,
      ['save', 'select', 'edit', 'delete'],
      ['reply', 'forward', 'select', 'copy', 'save', 'edit', 'delete'],
    ],
  ])('%s', (_name, fields, own, canPin, hover, context) => {
    const subject = message('m', 0, fields as Partial<ChatMessage>);
    expect(hoverMenuActions(subject, { own, canPin })).toEqual(hover);
    expect(contextMenuActions(subject, { own, canPin })).toEqual(context);
  });

  test('offers for saving only the attachments the service holds, with what it knows of them', () => {
    const subject = message('m', 0, {
      attachments: [{ ...file, fileSize: 2048, mimeType: 'application/pdf' }, image, { ...image, id: 'pending', _localId: 'l2' }],
    } as Partial<ChatMessage>);
    expect(saveableAttachments(subject)).toEqual([
      { source: 'chat', id: 'f', fileName: 'a.pdf', sizeBytes: 2048, mimeType: 'application/pdf' },
      { source: 'chat', id: 'i', fileName: 'a.webp', sizeBytes: 0, mimeType: '' },
    ]);
  });
});

describe('scrolling decisions', () => {
  const viewport = { top: 0, bottom: 500 };
  test.each([
    ['fully visible', { top: 100, bottom: 200 }, null],
    ['covers the viewport', { top: -100, bottom: 900 }, null],
    ['below the viewport', { top: 600, bottom: 700 }, 400],
    ['above the viewport', { top: -300, bottom: -100 }, -450],
    ['off centre by under 4 px', { top: 1, bottom: 505 }, null],
  ])('centring %s', (_name, box, expected) => {
    expect(centringDistance(box, viewport)).toBe(expected);
  });

  test.each([
    ['at the end', { forced: false, atBottom: true }, 'a', 'b', true],
    ['scrolled up', { forced: false, atBottom: false }, 'a', 'b', false],
    ['scrolled up after a send', { forced: true, atBottom: false }, 'a', 'b', true],
    ['the first render', { forced: false, atBottom: true }, null, 'b', false],
    ['the same last message', { forced: true, atBottom: true }, 'b', 'b', false],
  ])('following: %s', (_name, state, previous, last, expected) => {
    expect(shouldFollow(state, previous, last)).toBe(expected);
  });

  const frame = (change: Partial<RevealFrame>): RevealFrame => ({ mounted: true, distance: null, moving: false, stillFrames: 0, sinceSeekMs: 0, elapsedMs: 100, ...change });
  test.each([
    ['unmounted, just sought', frame({ mounted: false, sinceSeekMs: 100 }), 'wait'],
    ['unmounted, a while after the last seek', frame({ mounted: false, sinceSeekMs: 300 }), 'seek'],
    ['mounted off centre while still scrolling', frame({ distance: 200, moving: true }), 'wait'],
    ['mounted off centre at rest, moved by rows measured late', frame({ distance: 200, stillFrames: 2 }), 'centre'],
    ['centred, not yet long enough', frame({ stillFrames: 1 }), 'wait'],
    ['centred for three frames', frame({ stillFrames: 2 }), 'done'],
    ['never mounted before the time is up', frame({ mounted: false, sinceSeekMs: 300, elapsedMs: REVEAL_HOLD_MS }), 'done'],
  ])('holding a jumped-to message: %s', (_name, state, expected) => {
    expect(revealStep(state)).toBe(expected);
  });

  test.each([
    ['scrolled 400 px toward older messages', 1_000, 600, 400, true],
    ['moved up by the browser clamping at the end', 1_000, 950, 0, false],
    ['moved down by rows measured above', 600, 1_000, 300, false],
    ['a small nudge up near the end', 1_000, 990, 60, false],
  ])('the reader left the end: %s', (_name, previous, top, distance, expected) => {
    expect(leftTheEnd(previous, top, distance)).toBe(expected);
  });

  test.each([
    ['the newest page, untouched', { enabled: true, manual: false, following: false }, true],
    ['scrolled away by hand', { enabled: true, manual: true, following: false }, false],
    ['a newer page still to load', { enabled: false, manual: false, following: false }, false],
    ['a follow already running', { enabled: true, manual: false, following: true }, false],
  ])('a grown list keeps its end: %s', (_name, state, expected) => {
    expect(keepsEnd(state)).toBe(expected);
  });

  test.each([
    [false, false, false, false],
    [true, true, false, false],
    [true, false, false, true],
    [false, true, true, true],
  ])('jump-to-latest button (reached %s, at bottom %s, newer %s)', (reached, atBottom, newer, expected) => {
    expect(showJumpToLatest(reached, atBottom, newer)).toBe(expected);
  });

  test.each([
    ['room below', { top: 100, bottom: 120, left: 400, width: 40 }, 100, { top: 128, left: 310 }],
    ['no room below, room above', { top: 700, bottom: 720, left: 400, width: 40 }, 100, { top: 592, left: 310 }],
    ['at the left edge', { top: 100, bottom: 120, left: 0, width: 20 }, 100, { top: 128, left: 8 }],
  ])('mention card %s', (_name, anchor, height, expected) => {
    expect(placeCard(anchor, height, { width: 1000, height: 768 })).toEqual(expected);
  });
});

describe('message html', () => {
  const config = resolveEmojiConfig({});
  test('hostile markup leaves the pipeline inert and only own classes survive', () => {
    const html = renderMessageHtml(
      config,
      '<p onclick="x()">a<script>alert(1)</script></p><a href="javascript:alert(1)">l</a><img src=x onerror="y()"><div class="fixed inset-0 mention">o</div><p>see example.com</p>',
    );
    const root = document.createElement('div');
    root.innerHTML = html;
    expect(root.querySelector('script, [onclick], [onerror], a[href^="javascript"]')).toBeNull();
    expect(root.querySelector('div')?.className).toBe('mention');
    expect(root.querySelector('a[href="https://example.com"]')).not.toBeNull();
  });

  test('search marks wrap every occurrence outside existing marks and are removed again', () => {
    const root = document.createElement('div');
    root.innerHTML = '<p>Salam salam <b>SALAM</b></p><mark>salam</mark><code>x salam</code>';
    const before = root.innerHTML;
    const marks = markOccurrences(root, '  salam ');
    expect(marks.map((mark) => mark.textContent)).toEqual(['Salam', 'salam', 'SALAM', 'salam']);
    unmark(marks);
    expect(root.innerHTML).toBe(before);
  });
});

describe('mention ids', () => {
  test.each([
    ['a service id', '0190f3c2-7a1b-7c3d-9e4f-a1b2c3d4e5f6', true],
    ['upper case', '0190F3C2-7A1B-7C3D-9E4F-A1B2C3D4E5F6', false],
    ['a path', '../../admin/users', false],
    ['a query', `${PEER}?x=1`, false],
  ])('%s', (_name, value, expected) => {
    expect(isUuid(value)).toBe(expected);
  });

  test('a crafted id never reaches a request', async () => {
    const fetch = vi.spyOn(globalThis, 'fetch');
    const { lookUpUser } = await import('./user-lookup');
    await expect(lookUpUser('../../admin/users')).resolves.toBeNull();
    expect(fetch).not.toHaveBeenCalled();
    fetch.mockRestore();
  });
});
