// Shortcut keys as the tooltips show them: one key cap per key; symbols on Apple systems.
const APPLE_SYMBOLS: Record<string, string> = {
  mod: '⌘',
  command: '⌘',
  meta: '⌘',
  ctrl: '⌃',
  control: '⌃',
  alt: '⌥',
  option: '⌥',
  shift: '⇧',
  backspace: 'Del',
  delete: '⌦',
  enter: '⏎',
  escape: '⎋',
  capslock: '⇪',
};

export function isApplePlatform(platform = typeof navigator === 'undefined' ? '' : navigator.platform): boolean {
  return /mac|iphone|ipad|ipod/i.test(platform);
}

export function shortcutKeyCaps(shortcut: string, apple = isApplePlatform()): string[] {
  return shortcut.split('+').map((key) => {
    const lower = key.toLowerCase();
    if (apple) return APPLE_SYMBOLS[lower] ?? key.toUpperCase();
    const named = lower === 'mod' ? 'ctrl' : lower;
    return named.charAt(0).toUpperCase() + named.slice(1);
  });
}
