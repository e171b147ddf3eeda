// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { accountNavItems, isAccountItemActive, pageInfoFor, visibleAccountItems } from './account-nav-items';
import { railItemForPath, railItems } from './rail-items';
import { sidePanelKeyFor } from './AreaSidePanelContent';
import { isConversationPath } from './SmallScreenHeader';

describe('railItemForPath', () => {
  it.each([
    ['/panel/chat', 'chat'],
    ['/panel/chat/abc', 'chat'],
    ['/panel/messages', 'messages'],
    ['/panel/messages/inbox', 'messages'],
    ['/panel/compose', 'messages'],
    ['/panel/highlights/7', 'highlights'],
    ['/panel/calendar', 'calendar'],
    ['/panel/calendar/2026', undefined],
    ['/panel/sticky-note', 'sticky-note'],
    ['/panel/sticky-note/1', undefined],
    ['/panel/whiteboard', 'whiteboard'],
    ['/panel/whiteboard/board-1', 'whiteboard'],
    ['/panel/files', 'files'],
    ['/panel/files/x', undefined],
    ['/panel/assistant/session-9', 'assistant'],
    ['/account/profile', undefined],
    ['/panel', undefined],
  ])('%s belongs to %s', (path, key) => {
    expect(railItemForPath(path)?.key).toBe(key);
  });

  it('keeps the items in their order', () => {
    expect(railItems.map((item) => item.key)).toEqual([
      'chat', 'messages', 'highlights', 'calendar', 'sticky-note', 'whiteboard', 'files', 'assistant',
    ]);
  });

  it('shows the mail side panel where no rail item matches', () => {
    expect(sidePanelKeyFor('/panel/compose')).toBe('messages');
    expect(sidePanelKeyFor('/panel')).toBe('messages');
    expect(sidePanelKeyFor('/panel/files')).toBe('files');
  });

  it.each([
    ['/panel/chat', false],
    ['/panel/chat/', false],
    ['/panel/chat/c1', true],
    ['/panel/chatx', false],
  ])('%s is a conversation path: %s', (path, expected) => {
    expect(isConversationPath(path)).toBe(expected);
  });
});

describe('account navigation', () => {
  it.each([
    ['/account/users', true],
    ['/account/users/42', true],
    ['/account/usersx', false],
    ['/account', false],
  ])('the users item is active on %s: %s', (path, expected) => {
    expect(isAccountItemActive({ url: '/account/users' }, path)).toBe(expected);
  });

  it('shows administrator items only to administrators', () => {
    const plain = visibleAccountItems(accountNavItems, 'user');
    expect(plain.admin).toEqual([]);
    expect(plain.general.map((item) => item.url)).not.toContain('/account/users');
    const admin = visibleAccountItems(accountNavItems, 'admin');
    expect(admin.admin.map((item) => item.url)).toEqual(['/account/users', '/account/groups', '/account/templates', '/account/highlights']);
  });

  it.each([
    ['/account/sessions', 'نشست\u200cهای فعال'],
    ['/panel', 'پنل'],
    ['/panel/messages', 'پیام\u200cها'],
    ['/panel/messages/inbox/3', 'پیام\u200cها'],
    ['/panel/chat', 'پنل'],
    ['/account', 'حساب کاربری'],
    ['/account/unknown', 'حساب کاربری'],
  ])('pageInfoFor(%s) is titled %s', (path, title) => {
    expect(pageInfoFor(path)?.title).toBe(title);
  });

  it('has no page info outside the table', () => {
    expect(pageInfoFor('/about')).toBeUndefined();
    expect(pageInfoFor('/panelx')).toBeUndefined();
  });
});
