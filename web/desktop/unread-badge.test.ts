import { afterEach, describe, expect, it } from 'vitest';
import { createFakeHostBridge } from './host-bridge-fake';
import { showUnreadOnTaskbar, titleWithUnread } from './unread-badge';

afterEach(() => {
  delete window.__QIRO_HOST__;
});

describe('the unread badge', () => {
  it.each([
    ['QiroDesk | سازمان', 3, '(۳) QiroDesk | سازمان'],
    ['(۳) QiroDesk | سازمان', 120, '(۱۲۰) QiroDesk | سازمان'],
    ['(۳) QiroDesk | سازمان', 0, 'QiroDesk | سازمان'],
  ])('%s with %i unread reads %s', (title, total, expected) => {
    expect(titleWithUnread(title, total)).toBe(expected);
  });

  it('sets and clears the taskbar count, and a refused call changes nothing else', async () => {
    const bridge = createFakeHostBridge({ 'plugin:window|set_badge_count': () => null, 'plugin:window|set_overlay_icon': () => null });
    window.__QIRO_HOST__ = bridge;
    await showUnreadOnTaskbar(5);
    bridge.failNext('not allowed');
    await showUnreadOnTaskbar(0);
    expect(bridge.calls.map((call) => [call.command, call.args?.value === undefined ? 'absent' : call.args.value === null ? null : 'set'])).toEqual([
      ['plugin:window|set_badge_count', 'set'],
      ['plugin:window|set_overlay_icon', null],
      ['plugin:window|set_badge_count', null],
      ['plugin:window|set_overlay_icon', null],
    ]);
    expect(bridge.calls[0]?.args).toEqual({ value: 5 });
  });
});
