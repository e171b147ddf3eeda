import { describe, expect, it } from 'vitest';
import type { ChatConversation } from '../../contracts/chat';
import { formatBadgeCount } from '../../format/digits';
import { conversation, ME, PEER } from '../test-fixtures';
import { filterConversations, searchPeople, type ConversationFolder } from './conversation-filter';
import {
  canAdministerConversation,
  canCurateOfficialChannel,
  canDeleteConversation,
  canManageConversationMembers,
  canSendMessages,
  conversationDisplayName,
  conversationExitAction,
  isConversationMuted,
  resolveDirectPeer,
  SAVED_PLACEHOLDER_ID,
} from './conversation-rules';
import { messagePreview } from './message-preview';

const member = { role: 'member', notificationLevel: 'all', mutedUntil: null, isArchived: false } as const;
const admin = { ...member, role: 'admin' } as const;
const summary = (second: number, content = '<p>x</p>') => ({
  id: `m${second}`,
  senderId: PEER,
  content,
  kind: 'user' as const,
  createdAt: new Date(Date.UTC(2026, 1, 1, 0, 0, second)).toISOString(),
  attachments: [],
});
const ids = (list: ChatConversation[]) => list.map((item) => item.id);

describe('conversation permissions', () => {
  const cases: [string, Partial<ChatConversation>, string, Record<string, unknown>][] = [
    ['group member', { type: 'group', membership: member }, 'user', { send: true, administer: false, members: false, remove: false, curate: false, exit: 'leave' }],
    ['group admin', { type: 'group', membership: admin }, 'user', { send: true, administer: true, members: true, remove: true, curate: false, exit: 'delete' }],
    ['channel member', { type: 'channel', membership: member }, 'user', { send: false, administer: false, members: false, remove: false, curate: false, exit: 'leave' }],
    ['channel member, system admin', { type: 'channel', membership: member }, 'admin', { send: false, administer: true, members: true, remove: true, curate: true, exit: 'delete' }],
    ['channel admin', { type: 'channel', membership: admin }, 'user', { send: true, administer: true, members: true, remove: true, curate: false, exit: 'delete' }],
    ['direct admin', { type: 'direct', membership: admin }, 'user', { send: true, administer: true, members: false, remove: true, curate: false, exit: 'delete' }],
    ['saved', { type: 'saved', membership: admin }, 'admin', { send: true, administer: true, members: false, remove: false, curate: false, exit: null }],
    ['no membership', { type: 'group', membership: null }, 'admin', { send: false, administer: false, members: false, remove: false, curate: false, exit: null }],
  ];
  it.each(cases)('%s', (_name, fields, role, expected) => {
    const subject = conversation('c', fields);
    expect({
      send: canSendMessages(subject),
      administer: canAdministerConversation(subject, role),
      members: canManageConversationMembers(subject, role),
      remove: canDeleteConversation(subject, role),
      curate: canCurateOfficialChannel(subject, role),
      exit: conversationExitAction(subject, role),
    }).toEqual(expected);
  });

  it('nothing is allowed without a conversation', () => {
    expect([canSendMessages(null), canAdministerConversation(null, 'admin'), conversationExitAction(null, 'admin')]).toEqual([false, false, null]);
  });

  it('a one-hour mute ends by the clock; level none is muted for ever', () => {
    const now = Date.UTC(2026, 0, 1);
    const hour = { ...member, mutedUntil: new Date(now + 3_600_000).toISOString() };
    expect([isConversationMuted(hour, now), isConversationMuted(hour, now + 3_600_001)]).toEqual([true, false]);
    expect(isConversationMuted({ ...member, notificationLevel: 'none' }, now)).toBe(true);
    expect(isConversationMuted({ ...member, mutedUntil: 'not a time' }, now)).toBe(false);
  });
});

describe('conversation list order and folders', () => {
  const list = [
    conversation('old-group', { type: 'group', lastMessage: summary(1), membership: member }),
    conversation('new-direct', { type: 'direct', peer: { id: PEER, fullName: 'سارا احمدی', avatarUrl: null }, lastMessage: summary(9), membership: admin }),
    conversation('channel', { type: 'channel', updatedAt: new Date(Date.UTC(2026, 1, 1, 0, 0, 5)).toISOString(), membership: member }),
    conversation('archived', { type: 'group', unreadCount: 4, lastMessage: summary(20), membership: { ...member, isArchived: true } }),
    conversation('bad-time', { type: 'group', updatedAt: 'garbage', membership: member }),
  ];
  const folders: [ConversationFolder, string[]][] = [
    ['all', ['new-direct', 'channel', 'old-group', 'bad-time', SAVED_PLACEHOLDER_ID]],
    ['groups', ['old-group', 'bad-time']],
    ['direct', ['new-direct']],
    ['channels', ['channel']],
    ['archived', ['archived']],
    ['unread', []],
  ];
  it.each(folders)('folder %s', (folder, expected) => {
    expect(ids(filterConversations(list, folder, '', ME, new Map()))).toEqual(expected);
  });

  it('the saved conversation replaces its placeholder', () => {
    const saved = conversation('saved', { type: 'saved', membership: admin });
    expect(ids(filterConversations([saved], 'all', '', ME, new Map()))).toEqual(['saved']);
  });

  it('a search matches the name, the display name and the last message text, never its markup', () => {
    const withMarkup = [
      conversation('a', { name: 'تیم فنی', lastMessage: summary(1, '<p class="x"><strong>سلام</strong> دنیا</p>') }),
      conversation('b', { name: 'فروش', lastMessage: summary(2, '<p>قیمت</p>') }),
      list[1]!,
    ];
    const search = (query: string) => ids(filterConversations(withMarkup, 'all', query, ME, new Map()));
    expect(search('p')).toEqual([]);
    expect(search('class')).toEqual([]);
    expect(search('strong')).toEqual([]);
    expect(search('  دنیا ')).toEqual(['a']);
    expect(search('فروش')).toEqual(['b']);
    expect(search('سارا')).toEqual(['new-direct']);
    expect(search('ذخیره')).toEqual([SAVED_PLACEHOLDER_ID]);
  });
});

describe('people search', () => {
  const users = [
    { id: 'u1', fullName: 'مریم رضایی', avatarUrl: null },
    { id: ME, fullName: 'رضا محمدی', avatarUrl: null },
    { id: 'u3', fullName: 'رضا کریمی', avatarUrl: null },
    { id: PEER, fullName: 'رضا احمدی', avatarUrl: null },
  ];
  const direct = conversation('d', { type: 'direct', peer: { id: PEER, fullName: 'رضا احمدی', avatarUrl: null } });

  it('ranks oneself, then names that begin with the text, then the rest, skipping people already in a direct conversation', () => {
    expect(searchPeople(users, 'رضا', ME, [direct]).map((person) => [person.id, person.isSelf])).toEqual([
      [ME, true],
      ['u3', false],
      ['u1', false],
    ]);
  });

  it('finds nobody for an empty text and keeps to the limit', () => {
    expect(searchPeople(users, '   ', ME, [])).toEqual([]);
    expect(searchPeople(users, 'ر', ME, [], 2)).toHaveLength(2);
  });
});

describe('names, peers and previews', () => {
  it('a direct conversation is named after its peer, found in the directory when the record has none', () => {
    const bare = conversation('d', { type: 'direct', createdBy: PEER });
    const directory = new Map([[PEER, { id: PEER, fullName: ' نگار ', avatarUrl: null }]]);
    const peer = resolveDirectPeer(bare, ME, directory);
    expect(conversationDisplayName(bare, peer)).toBe('نگار');
    expect(conversationDisplayName(conversation('g', { name: '  ' }))).toBe('مکالمه');
    expect(resolveDirectPeer(conversation('d2', { type: 'direct', createdBy: ME }), ME, directory)).toBeNull();
  });

  const previews: [string, Parameters<typeof messagePreview>[0], string][] = [
    ['no message', null, ''],
    ['a missed call', { content: '', kind: 'callMissed', attachments: [] }, '📞 تماس بی\u200cپاسخ'],
    ['text without markup', { content: '<p> <b>سلام</b> </p>', kind: 'user', attachments: [] }, 'سلام'],
    ['several files', { content: '<p></p>', kind: 'user', attachments: [{ id: '1', category: 'image', fileName: 'a' }, { id: '2', category: 'file', fileName: 'b' }] }, '📎 ۲ فایل'],
    ['a voice note', { content: '', kind: 'user', attachments: [{ id: '1', category: 'voice', fileName: 'v.webm' }] }, '🎙️ پیام صوتی'],
    ['an audio file', { content: '', kind: 'user', attachments: [{ id: '1', category: 'audio', fileName: 'song.mp3' }] }, '🎵 song.mp3'],
    ['a document', { content: '', kind: 'user', attachments: [{ id: '1', category: 'file', fileName: 'r.pdf' }] }, '📎 r.pdf'],
  ];
  it.each(previews)('preview of %s', (_name, message, expected) => {
    expect(messagePreview(message)).toBe(expected);
  });

  it('an unread count above 99 reads 99+', () => {
    expect([formatBadgeCount(150, 'latin'), formatBadgeCount(7, 'latin'), formatBadgeCount(0)]).toEqual(['99+', '7', null]);
  });
});
