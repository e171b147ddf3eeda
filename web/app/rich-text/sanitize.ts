// The one door through which rich text made by other people reaches the page. DOMPurify keeps
// the tags and attributes below (its own address rules apply to href and src); a hook sets link
// relations and paragraph directions, and keeps of `class` only the application's own rich-text
// classes, so that a sender cannot style a message with the page's utility classes (a
// full-screen layer over the application, say).
import DOMPurify from 'dompurify';
import { listItemDirection, paragraphDirection } from './direction';

export const RICH_TEXT_TAGS = [
  'p', 'br', 'hr', 'span', 'div', 'strong', 'b', 'em', 'i', 'u', 's', 'del', 'mark', 'sub', 'sup', 'code', 'pre',
  'blockquote', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'ul', 'ol', 'li', 'a', 'img', 'table', 'thead', 'tbody', 'tfoot',
  'tr', 'th', 'td',
];

export const RICH_TEXT_ATTRIBUTES = [
  'href', 'src', 'alt', 'title', 'class', 'colspan', 'rowspan', 'start', 'target', 'rel', 'data-type', 'data-id',
  'data-label', 'data-value', 'data-emoji', 'data-note-id', 'data-color-id', 'data-color-header', 'data-color-body',
  'data-color-text', 'data-width', 'data-height', 'data-mode', 'dir',
];

// Classes that the application's editors and rewriters write into rich text themselves.
export const RICH_TEXT_CLASSES: ReadonlySet<string> = new Set([
  'mention',
  'msg-emoji',
  'msg-emoji-img',
  'pm-emoji',
  'copyable-item',
  'sticky-note-card',
]);

function inheritedDirection(element: Element): string {
  const previous = element.previousElementSibling;
  if (previous && (previous.tagName === 'P' || previous.tagName === 'LI')) {
    return listItemDirection(previous.textContent ?? '', previous.getAttribute('dir'));
  }
  const parent = element.parentElement;
  const parentPrevious = parent?.previousElementSibling;
  if (element.tagName === 'P' && parent?.tagName === 'LI' && parentPrevious?.tagName === 'LI') {
    return listItemDirection(parentPrevious.textContent ?? '', parentPrevious.getAttribute('dir'));
  }
  return 'rtl';
}

function keepOwnClasses(element: Element): void {
  const value = element.getAttribute('class');
  if (value === null) return;
  const kept = value.split(/\s+/).filter((name) => RICH_TEXT_CLASSES.has(name));
  if (kept.length > 0) element.setAttribute('class', kept.join(' '));
  else element.removeAttribute('class');
}

// An instance of its own, configured once: a configuration passed with each call is read again
// on every call, a large share of the cost of a message row mounting while the list scrolls.
const purifier = DOMPurify();
purifier.setConfig({
  ALLOWED_TAGS: RICH_TEXT_TAGS,
  ALLOWED_ATTR: RICH_TEXT_ATTRIBUTES,
  // Only the attributes listed: no other data-* or aria-* attribute passes.
  ALLOW_DATA_ATTR: false,
  ALLOW_ARIA_ATTR: false,
});

purifier.addHook('afterSanitizeAttributes', (node) => {
  if (node.nodeType !== Node.ELEMENT_NODE) return;
  const element = node as Element;
  keepOwnClasses(element);
  const text = element.textContent ?? '';
  if (element.tagName === 'A' && element.hasAttribute('target')) element.setAttribute('rel', 'noopener noreferrer');
  else if (element.tagName === 'LI') element.setAttribute('dir', listItemDirection(text, inheritedDirection(element)));
  else if (element.tagName === 'P') element.setAttribute('dir', paragraphDirection(text, inheritedDirection(element)));
});

// Most messages are one paragraph of plain text, which the purifier would give back with its
// direction and nothing else changed: built here without parsing a document for it. Text that the
// parser would rewrite (markup, entities, no-break spaces, carriage returns, NULs) takes the
// purifier's road.
const PLAIN_PARAGRAPH = /^<p>([^<>&\u00a0\r\0]*)<\/p>$/;

export function purifyRichHtml(value: string): string {
  return purifier.sanitize(value);
}

export function sanitizeRichHtml(value: unknown): string {
  if (typeof value !== 'string' || value === '') return '';
  const plain = PLAIN_PARAGRAPH.exec(value);
  if (plain) return `<p dir="${paragraphDirection(plain[1]!)}">${plain[1]}</p>`;
  return purifyRichHtml(value);
}
