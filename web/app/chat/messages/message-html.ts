// Every body goes the same way: sanitised first, so that only inert markup is linkified and
// given emoji images.
import { BoundedCache } from '../../emoji/bounded-cache';
import { rewriteEmojiHtml, linkifyHtml } from '../../emoji/emoji-html';
import type { EmojiConfig } from '../../emoji/config';
import { sanitizeRichHtml } from '../../rich-text/sanitize';

// Rows scrolled away and back are drawn from the same body again.
const rendered = new WeakMap<EmojiConfig, BoundedCache<string, string>>();

export function renderMessageHtml(config: EmojiConfig, html: string): string {
  let cache = rendered.get(config);
  if (!cache) {
    cache = new BoundedCache(1_000);
    rendered.set(config, cache);
  }
  let result = cache.get(html);
  if (result === undefined) {
    result = rewriteEmojiHtml(config, linkifyHtml(sanitizeRichHtml(html)));
    cache.set(html, result);
  }
  return result;
}

// Each version of a message (a new object when it changes) is rendered once for as long as it is
// loaded, however often its row scrolls in; the body cache above serves repeated texts.
const renderedMessages = new WeakMap<EmojiConfig, WeakMap<{ content: string }, string>>();

export function renderedBody(config: EmojiConfig, message: { content: string }): string {
  let byMessage = renderedMessages.get(config);
  if (!byMessage) {
    byMessage = new WeakMap();
    renderedMessages.set(config, byMessage);
  }
  let result = byMessage.get(message);
  if (result === undefined) {
    result = renderMessageHtml(config, message.content);
    byMessage.set(message, result);
  }
  return result;
}

// Bodies of messages just loaded are rendered in the idle time between frames, a few at a time,
// so that a row scrolling in finds its body ready; a row that comes first renders its own.
export function prepareBodies(config: EmojiConfig, messages: readonly { content: string }[], idle: (work: (deadline: { timeRemaining(): number }) => void) => () => void): () => void {
  let next = 0;
  let cancel = () => {};
  const work = (deadline: { timeRemaining(): number }) => {
    while (next < messages.length && deadline.timeRemaining() > 1) renderedBody(config, messages[next++]!);
    if (next < messages.length) cancel = idle(work);
  };
  cancel = idle(work);
  return () => cancel();
}

// The sanitiser and the link finder build their tables on first use: done while the page is
// idle, that cost is not paid by the first conversation opened.
export function warmMessageHtml(config: EmojiConfig): void {
  rewriteEmojiHtml(config, linkifyHtml(sanitizeRichHtml('<p>qiro.example 🙂</p>')));
}

const SKIPPED = new Set(['MARK', 'SCRIPT', 'STYLE']);

// Wraps each case-insensitive occurrence of the text in a mark; returns the marks made.
export function markOccurrences(root: HTMLElement, needle: string): HTMLElement[] {
  const wanted = needle.trim().toLocaleLowerCase();
  if (!wanted) return [];
  const walker = root.ownerDocument.createTreeWalker(root, NodeFilter.SHOW_TEXT, {
    acceptNode: (node) => {
      for (let parent = node.parentElement; parent && parent !== root; parent = parent.parentElement) {
        if (SKIPPED.has(parent.tagName)) return NodeFilter.FILTER_REJECT;
      }
      return NodeFilter.FILTER_ACCEPT;
    },
  });
  const nodes: Text[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) nodes.push(node as Text);
  const marks: HTMLElement[] = [];
  for (const node of nodes) {
    let rest: Text = node;
    for (let at = rest.data.toLocaleLowerCase().indexOf(wanted); at >= 0; at = rest.data.toLocaleLowerCase().indexOf(wanted)) {
      const match = rest.splitText(at);
      rest = match.splitText(wanted.length);
      const mark = root.ownerDocument.createElement('mark');
      match.replaceWith(mark);
      mark.append(match);
      marks.push(mark);
    }
  }
  return marks;
}

export function unmark(marks: readonly HTMLElement[]): void {
  for (const mark of marks) {
    const parent = mark.parentNode;
    if (!parent) continue;
    mark.replaceWith(...mark.childNodes);
    parent.normalize();
  }
}
