// The chat message a shared note becomes: one element whose attributes carry the note's look and
// whose content is its body, and the reading of such a message back.
import { STICKY_NOTE_DEFAULT_SIZE, STICKY_NOTE_MIN_HEIGHT, STICKY_NOTE_MIN_WIDTH, type StickyNote, type StickyNoteColors } from './contracts';
import { derivedTitle, escapeHtmlText, isTodoBody, stickyNoteBodyPreview, unwrapBody } from './note-text';
import { DEFAULT_NOTE_COLORS, resolveNoteColors } from './palette';

export interface StickyNoteCard {
  noteId: string;
  title: string;
  colorId: string;
  colorHeader: string;
  colorBody: string;
  colorText: string;
  width: number;
  height: number;
  mode: 'todo' | 'rich';
  bodyHtml: string;
  todoBody: string | null;
}

const escapeAttribute = (value: string) =>
  value.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/'/g, '&#39;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// A colour from another person's message is used only in this one form: anything else could
// carry more than a colour into a style.
const HEX_COLOR = /^#[0-9a-fA-F]{6}$/;
const colorOr = (value: string | null | undefined, fallback: string) => (value && HEX_COLOR.test(value) ? value : fallback);

export function buildStickyNoteCard(note: Pick<StickyNote, 'id' | 'title' | 'body' | 'colors' | 'size'>): string {
  const body = unwrapBody(note.body);
  const mode = isTodoBody(body) ? 'todo' : 'rich';
  const payload = mode === 'todo' ? `<pre class="sticky-note-todo-payload">${escapeHtmlText(body)}</pre>` : body;
  const attributes: [string, string][] = [
    ['data-type', 'sticky-note'],
    ['data-note-id', note.id],
    ['data-title', derivedTitle(note) ?? ''],
    ['data-color-id', note.colors.id],
    ['data-color-header', colorOr(note.colors.colorHeader, DEFAULT_NOTE_COLORS.colorHeader)],
    ['data-color-body', colorOr(note.colors.colorBody, DEFAULT_NOTE_COLORS.colorBody)],
    ['data-color-text', colorOr(note.colors.colorText, DEFAULT_NOTE_COLORS.colorText)],
    ['data-width', String(note.size.width)],
    ['data-height', String(note.size.height)],
    ['data-mode', mode],
  ];
  return `<div ${attributes.map(([name, value]) => `${name}="${escapeAttribute(value)}"`).join(' ')}>${payload}</div>`;
}

export const isStickyNoteMessageContent = (content: string): boolean =>
  content.includes('data-type="sticky-note"') || content.includes("data-type='sticky-note'");

function dimension(value: string | null, fallback: number, minimum: number): number {
  const number = Number(value);
  return Math.max(minimum, Number.isFinite(number) && number > 0 ? number : fallback);
}

export function parseStickyNoteMessageContent(content: string): StickyNoteCard | null {
  const document = new DOMParser().parseFromString(content, 'text/html');
  const element = document.querySelector('[data-type="sticky-note"]');
  const noteId = element?.getAttribute('data-note-id');
  if (!element || !noteId) return null;
  const payload = element.querySelector('.sticky-note-todo-payload');
  const declaredTodo = element.getAttribute('data-mode') === 'todo';
  const todoText = declaredTodo || payload ? (payload ?? element).textContent?.trim() ?? '' : null;
  const mode = declaredTodo || (todoText !== null && isTodoBody(todoText)) ? 'todo' : 'rich';
  return {
    noteId,
    title: element.getAttribute('data-title') ?? '',
    colorId: element.getAttribute('data-color-id') || DEFAULT_NOTE_COLORS.id,
    colorHeader: colorOr(element.getAttribute('data-color-header'), DEFAULT_NOTE_COLORS.colorHeader),
    colorBody: colorOr(element.getAttribute('data-color-body'), DEFAULT_NOTE_COLORS.colorBody),
    colorText: colorOr(element.getAttribute('data-color-text'), DEFAULT_NOTE_COLORS.colorText),
    width: dimension(element.getAttribute('data-width'), STICKY_NOTE_DEFAULT_SIZE.width, STICKY_NOTE_MIN_WIDTH),
    height: dimension(element.getAttribute('data-height'), STICKY_NOTE_DEFAULT_SIZE.height, STICKY_NOTE_MIN_HEIGHT),
    mode,
    bodyHtml: mode === 'rich' ? element.innerHTML : '',
    todoBody: mode === 'todo' ? (todoText ?? '') : null,
  };
}

export function resolveStickyNoteMessageColors(card: StickyNoteCard, dark: boolean): StickyNoteColors {
  return resolveNoteColors({ id: card.colorId, colorHeader: card.colorHeader, colorBody: card.colorBody, colorText: card.colorText }, dark);
}

const CARD_PREVIEW = '📝 ';
const PREVIEW_LIMIT = 80;

export function stickyNoteMessagePreview(content: string): string {
  const card = parseStickyNoteMessageContent(content);
  if (!card) return `${CARD_PREVIEW}یادداشت`;
  const text = card.title.trim() || stickyNoteBodyPreview(card.todoBody ?? card.bodyHtml) || 'یادداشت';
  return `${CARD_PREVIEW}${text}`.slice(0, PREVIEW_LIMIT);
}
