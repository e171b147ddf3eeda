// HTML rewriters for bodies that are already sanitised: emoji become images of the emoji set (or
// spans holding the character), links become anchors. Every value they add is escaped; the text
// they keep is the input's own, which holds no markup.
import * as linkify from 'linkifyjs';
import { htmlFragmentText } from '../rich-text/text';
import type { EmojiConfig } from './config';
import { decodeBasicEntities, escapeHtml, splitHtml, tagName } from './html-parts';
import { emojiResolution } from './resolution';
import { EMOJI_PATTERN, emojiMatches } from './tokenize';

const emojiPatternGlobal = () => new RegExp(EMOJI_PATTERN.source, 'g');

function emojiMarkup(config: EmojiConfig, emoji: string): string {
  const resolution = emojiResolution(config, emoji);
  const value = escapeHtml(emoji);
  if (resolution.kind === 'native') return `<span class="msg-emoji">${value}</span>`;
  return (
    `<img class="msg-emoji-img" src="${escapeHtml(resolution.url)}" alt="${value}" data-emoji="${value}" ` +
    `data-emoji-index="${resolution.index}" loading="lazy" decoding="async" draggable="false">`
  );
}

export function rewriteEmojiHtml(config: EmojiConfig, html: string): string {
  if (!config.enabled || html === '') return html;
  return splitHtml(html)
    .map((part) =>
      part.kind === 'markup' ? part.value : part.value.replace(emojiPatternGlobal(), (emoji) => emojiMarkup(config, emoji)),
    )
    .join('');
}

const VOID_ELEMENTS = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr']);
const UNLINKED_ELEMENTS = new Set(['a', 'code', 'pre']);

interface OpenElement {
  name: string;
  markup: string;
}

const isInsideUnlinked = (stack: readonly OpenElement[]) =>
  stack.some(
    (element) =>
      UNLINKED_ELEMENTS.has(element.name) || (element.name === 'span' && element.markup.includes('data-type="copyable-item"')),
  );

function linkifyText(text: string): string {
  const links = linkify.find(text, { defaultProtocol: 'https' }).filter((link) => link.isLink);
  if (links.length === 0) return text;
  let result = '';
  let last = 0;
  for (const link of links) {
    const href = escapeHtml(decodeBasicEntities(link.href));
    result += `${text.slice(last, link.start)}<a href="${href}" target="_blank" rel="noopener noreferrer nofollow">${text.slice(link.start, link.end)}</a>`;
    last = link.end;
  }
  return result + text.slice(last);
}

export function linkifyHtml(html: string): string {
  const stack: OpenElement[] = [];
  let result = '';
  for (const part of splitHtml(html)) {
    if (part.kind === 'text') {
      result += isInsideUnlinked(stack) ? part.value : linkifyText(part.value);
      continue;
    }
    result += part.value;
    const name = tagName(part.value);
    if (!name || part.value.startsWith('<!')) continue;
    if (part.value.startsWith('</')) {
      const at = stack.map((element) => element.name).lastIndexOf(name);
      if (at !== -1) stack.length = at;
    } else if (!part.value.endsWith('/>') && !VOID_ELEMENTS.has(name)) {
      stack.push({ name, markup: part.value });
    }
  }
  return result;
}

export function stripHtml(html: string): string {
  const spaced = html.replace(/<br\s*\/?>|<\/(?:p|div|li|h[1-6]|blockquote)\s*>/gi, ' ');
  return htmlFragmentText(spaced).replace(/\s+/g, ' ').trim();
}

export function isSingleEmoji(text: string): boolean {
  const trimmed = text.trim();
  if (trimmed === '') return false;
  const matches = emojiMatches(trimmed);
  return matches.length === 1 && trimmed.replace(emojiPatternGlobal(), '').trim() === '';
}
