// The text side of a note body: unwrapping a JSON-encoded body, the to-do list format, the
// preview and the derived title, and turning text into to-do lines and back.
import { htmlFragmentText } from '../rich-text/text';

export interface TodoItem {
  done: boolean;
  text: string;
}

const TODO_PREFIX = /^\[( |x)\] /;
// A tag's start with a ">" anywhere after it; looked for once, so a long text of open tags costs
// no more than its length.
const looksLikeHtml = (text: string) => {
  const start = /<[a-z]/i.exec(text);
  return start !== null && text.includes('>', start.index);
};

// A body that is itself a JSON-encoded string is unwrapped before use.
export function unwrapBody(body: string): string {
  const trimmed = body.trim();
  if (!trimmed.startsWith('"')) return body;
  try {
    const value: unknown = JSON.parse(trimmed);
    return typeof value === 'string' ? value : body;
  } catch {
    return body;
  }
}

const plainText = (body: string) => (looksLikeHtml(body) ? htmlBlockText(body) : body);

// Text of an HTML body, one line per block, so that list items and paragraphs stay apart.
function htmlBlockText(html: string): string {
  const document = new DOMParser().parseFromString(html, 'text/html');
  for (const block of document.body.querySelectorAll('p, li, div, h1, h2, h3, h4, h5, h6, br')) {
    block.after(document.createTextNode('\n'));
  }
  return document.body.textContent ?? '';
}

const nonEmptyLines = (text: string) => text.split(/\r?\n/).filter((line) => line.trim() !== '');

export function parseTodoBody(body: string): TodoItem[] {
  return nonEmptyLines(plainText(unwrapBody(body))).map((line) => {
    const match = TODO_PREFIX.exec(line);
    return match ? { done: match[1] === 'x', text: line.slice(match[0].length) } : { done: false, text: line };
  });
}

export function isTodoBody(body: string): boolean {
  const lines = nonEmptyLines(plainText(unwrapBody(body)));
  return lines.length > 0 && lines.every((line) => TODO_PREFIX.test(line));
}

export const serializeTodo = (items: readonly TodoItem[]): string =>
  items.map((item) => `${item.done ? '[x]' : '[ ]'} ${item.text}`).join('\n');

const PREVIEW_LIMIT = 80;

export function stickyNoteBodyPreview(body: string): string | null {
  let text = body;
  try {
    const value: unknown = JSON.parse(body);
    text = typeof value === 'string' ? value : value === null ? '' : JSON.stringify(value);
  } catch {
    // Not JSON: the body is read as it is.
  }
  const lines = plainText(text)
    .split(/\r?\n/)
    .map((line) => line.replace(/^\s*\[( |x|X)\]\s*/, '').trim());
  const first = lines.find((line) => line !== '');
  return first === undefined ? null : first.slice(0, PREVIEW_LIMIT);
}

export function derivedTitle(note: { title: string | null; body: string }): string | null {
  const title = note.title?.trim() ?? '';
  return title !== '' ? title.slice(0, PREVIEW_LIMIT) : stickyNoteBodyPreview(note.body);
}

export const isEmptyNote = (note: { body: string }) => stickyNoteBodyPreview(note.body) === null;

// Text to to-do lines: the top-level blocks of an HTML body, else the lines of plain text.
export function textToTodo(body: string): string {
  const source = unwrapBody(body);
  let lines: string[];
  if (looksLikeHtml(source)) {
    const document = new DOMParser().parseFromString(source, 'text/html');
    lines = [...document.body.children].map((element) => (element.textContent ?? '').trim()).filter((line) => line !== '');
    if (lines.length === 0) lines = nonEmptyLines(htmlFragmentText(source));
  } else {
    lines = nonEmptyLines(source);
  }
  return lines.map((line) => (TODO_PREFIX.test(line) ? line : `[ ] ${line}`)).join('\n');
}

export const escapeHtmlText = (text: string) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

export function todoToHtml(body: string): string {
  return nonEmptyLines(unwrapBody(body))
    .map((line) => `<p>${escapeHtmlText(line.replace(TODO_PREFIX, ''))}</p>`)
    .join('');
}
