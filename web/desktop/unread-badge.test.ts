import { afterEach, describe, expect, it } from 'vitest';
import { createFakeHostBridge } from './host-bridge-fake';
import { applyTaskbarBadge, baseTitle, titleWithUnread } from './unread-badge';

afterEach(() => {
  delete window.__QIRO_HOST__;
});

describe('the unread badge', () => {
  it.each([
    ['QiroDesk | سازمان', 3, '(۳) QiroDesk | سازمان'],
    ['(۳) QiroDesk | سازمان', 120, '(۱۲۰) QiroDesk | سازمان'],
    ['(3)QiroDesk', 0, 'QiroDesk'],
    ['(۳)   \tQiroDesk', 7, '(۷) QiroDesk'],
    ['(a b) QiroDesk', 0, '(a b) QiroDesk'],
    ['() QiroDesk', 0, '() QiroDesk'],
    ['(۳) ', 2, '(۲) QiroDesk'],
    ['', 0, 'QiroDesk'],
  ])('%j with %i unread reads %j', (title, total, expected) => {
    expect(titleWithUnread(baseTitle(title), total)).toBe(expected);
  });

  it('sets and clears the taskbar count, and a refused call changes nothing else', async () => {
    const bridge = createFakeHostBridge({ 'plugin:window|set_badge_count': () => null, 'plugin:window|set_overlay_icon': () => null });
    window.__QIRO_HOST__ = bridge;
    await applyTaskbarBadge(5);
    bridge.failNext('not allowed');
    await applyTaskbarBadge(0);
    // Without a canvas here there is no picture to set for 5; the picture is checked in a browser.
    expect(bridge.calls.map((call) => [call.command, call.args?.value ?? null])).toEqual([
      ['plugin:window|set_badge_count', 5],
      ['plugin:window|set_badge_count', null],
      ['plugin:window|set_overlay_icon', null],
    ]);
  });
});
