// The native glyph an emoji of rewritten HTML falls back to when no image of it loads.
export function nativeEmojiSpan(document: Document, emoji: string): HTMLSpanElement {
  const span = document.createElement('span');
  span.className = 'msg-emoji';
  span.textContent = emoji;
  return span;
}
