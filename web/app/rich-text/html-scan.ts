// One pass over HTML, read the way a browser's tokenizer reads it, for the places that need the
// tags or the text of a stored body without a document (the test service, the pictures a body
// shows). The position only moves forward and every search starts where the last one ended, so
// a body costs what it weighs, however many tags it leaves open. A tag cut off by the end of the
// input is no tag, as in a browser.
import { decodeBasicEntities } from '../emoji/html-parts';

export interface ScannedTag {
  // Lower case.
  name: string;
  closing: boolean;
  // Lower-case names; the first of two equal names wins. Values with their entities decoded.
  attributes: ReadonlyMap<string, string>;
}

export interface HtmlScanHandlers {
  tag?(tag: ScannedTag): void;
  // Text as the reader sees it: entities decoded; the contents of script and style left out.
  text?(text: string): void;
}

// Elements whose contents are text up to their own end tag.
const RAW_TEXT = new Set(['script', 'style', 'xmp', 'iframe', 'noembed', 'noframes', 'noscript']);
const ESCAPABLE_RAW_TEXT = new Set(['textarea', 'title']);
const HIDDEN_TEXT = new Set(['script', 'style']);

const isSpace = (character: string | undefined) => character === ' ' || character === '\n' || character === '\t' || character === '\f' || character === '\r';
const isLetter = (character: string | undefined) => character !== undefined && ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z'));

// Where the run of characters from `from` ends at one of `stops` (or the input's end).
function runEnd(html: string, from: number, stops: string): number {
  let index = from;
  while (index < html.length && !stops.includes(html[index]!) && !isSpace(html[index])) index += 1;
  return index;
}

function skipSpaces(html: string, from: number): number {
  let index = from;
  while (isSpace(html[index])) index += 1;
  return index;
}

// A tag from its name on; null when the input ends inside it.
function readTag(html: string, nameStart: number, closing: boolean): { tag: ScannedTag; end: number } | null {
  const nameEnd = runEnd(html, nameStart, '/>');
  const name = html.slice(nameStart, nameEnd).toLowerCase();
  const attributes = new Map<string, string>();
  let index = nameEnd;
  for (;;) {
    while (isSpace(html[index]) || html[index] === '/') index += 1;
    if (index >= html.length) return null;
    if (html[index] === '>') return { tag: { name, closing, attributes }, end: index + 1 };
    // A name may begin with "=", as the tokenizer allows.
    const attributeEnd = runEnd(html, index + 1, '/>=');
    const attribute = html.slice(index, attributeEnd).toLowerCase();
    index = skipSpaces(html, attributeEnd);
    let value = '';
    if (html[index] === '=') {
      index = skipSpaces(html, index + 1);
      const quote = html[index];
      if (quote === '"' || quote === "'") {
        const close = html.indexOf(quote, index + 1);
        if (close === -1) return null;
        value = html.slice(index + 1, close);
        index = close + 1;
      } else {
        const valueEnd = runEnd(html, index, '>');
        value = html.slice(index, valueEnd);
        index = valueEnd;
      }
    }
    if (!attributes.has(attribute)) attributes.set(attribute, decodeBasicEntities(value));
  }
}

// Where the contents of a raw-text element end: at its own end tag, in any case.
function rawTextEnd(html: string, from: number, name: string): number {
  let index = from;
  for (;;) {
    const close = html.indexOf('</', index);
    if (close === -1) return html.length;
    const after = html[close + 2 + name.length];
    if (html.slice(close + 2, close + 2 + name.length).toLowerCase() === name && (after === undefined || after === '/' || after === '>' || isSpace(after))) return close;
    index = close + 2;
  }
}

export function scanHtml(html: string, handlers: HtmlScanHandlers): void {
  const text = (value: string) => {
    if (value !== '') handlers.text?.(decodeBasicEntities(value));
  };
  let index = 0;
  while (index < html.length) {
    const open = html.indexOf('<', index);
    if (open === -1) {
      text(html.slice(index));
      return;
    }
    text(html.slice(index, open));
    const next = html[open + 1];
    if (next === '!' || next === '?' || (next === '/' && !isLetter(html[open + 2]))) {
      // A comment, a declaration or a stray end: markup up to its end, never text.
      const comment = html.startsWith('<!--', open);
      if (comment && (html.startsWith('>', open + 4) || html.startsWith('->', open + 4))) {
        index = open + (html[open + 4] === '>' ? 5 : 6);
        continue;
      }
      const close = comment ? html.indexOf('-->', open + 4) : html.indexOf('>', open + 2);
      if (close === -1) return;
      index = close + (comment ? 3 : 1);
      continue;
    }
    const closing = next === '/';
    const nameStart = open + (closing ? 2 : 1);
    if (!isLetter(html[nameStart])) {
      text('<');
      index = open + 1;
      continue;
    }
    const read = readTag(html, nameStart, closing);
    if (read === null) return;
    handlers.tag?.(read.tag);
    index = read.end;
    const { name } = read.tag;
    if (!closing && (RAW_TEXT.has(name) || ESCAPABLE_RAW_TEXT.has(name))) {
      const end = rawTextEnd(html, index, name);
      if (!HIDDEN_TEXT.has(name)) text(html.slice(index, end));
      index = end;
    } else if (!closing && name === 'plaintext') {
      handlers.text?.(html.slice(index));
      return;
    }
  }
}

// The text of a body with its tags read as spaces and its white space collapsed, for snippets and
// searches.
export function htmlPlainText(html: string, separates: (tag: ScannedTag) => boolean = () => true): string {
  const parts: string[] = [];
  scanHtml(html, {
    text: (value) => void parts.push(value),
    tag: (tag) => void (separates(tag) && parts.push(' ')),
  });
  return parts.join('').replace(/\s+/g, ' ').trim();
}
