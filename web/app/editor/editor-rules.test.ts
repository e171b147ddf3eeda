import { describe, expect, test } from 'vitest';
import { cssUrlValue } from './emoji-decorations';
import { openableLinkAddress, storedLinkAddress } from './link-address';
import { shortcutKeyCaps } from './shortcut-keys';
import { categoryBadge } from './TemplatePicker';

describe('link addresses', () => {
  test.each([
    ['https://a.test/x', 'https://a.test/x'],
    ['example.test/page', 'https://example.test/page'],
    ['mailto:ali@a.test', 'mailto:ali@a.test'],
    ['tel:+989120000000', 'tel:+989120000000'],
    ['javascript:alert(1)', null],
    [' JavaScript:alert(1)', null],
    ['data:text/html,<script>alert(1)</script>', null],
    ['vbscript:msgbox', null],
    ['ftp://files.test', null],
    ['   ', null],
  ])('storing %j gives %j', (typed, stored) => {
    expect(storedLinkAddress(typed)).toBe(stored);
  });

  test.each([
    ['/relative', 'https://app.test/relative'],
    ['ftp://files.test/a', 'ftp://files.test/a'],
    ['javascript:alert(1)', null],
    ['file:///etc/passwd', null],
  ])('opening %j gives %j', (address, opened) => {
    expect(openableLinkAddress(address, 'https://app.test/page')).toBe(opened);
  });
});

test.each([
  ['mod+shift+z', false, ['Ctrl', 'Shift', 'Z']],
  ['mod+shift+z', true, ['⌘', '⇧', 'Z']],
  ['ctrl+alt+1', true, ['⌃', '⌥', '1']],
  ['mod+.', false, ['Ctrl', '.']],
])('shortcut %s (Apple: %s) shows as %j', (shortcut, apple, caps) => {
  expect(shortcutKeyCaps(shortcut, apple)).toEqual(caps);
});

test('an emoji image address cannot end its CSS value', () => {
  expect(cssUrlValue('/e/a") ; background: url(x')).toBe('url("/e/a%22%29%20;%20background:%20url%28x")');
});

test.each([
  ['عمومی', 'default'],
  ['جلسات', 'secondary'],
  ['پروژه', 'outline'],
  ['اعلانات', 'destructive'],
  ['دیگر', 'default'],
])('template category %s shows the %s badge', (category, badge) => {
  expect(categoryBadge(category)).toBe(badge);
});
