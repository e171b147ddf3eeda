import { describe, expect, test, vi } from 'vitest';
import { buildStickyNoteCard, parseStickyNoteMessageContent, stickyNoteMessagePreview } from './chat-card';
import type { StickyNote, StickyNotePatch } from './contracts';
import { clampPosition, resizeFromCorner, resizeFromTop } from './geometry';
import { derivedTitle, isTodoBody, parseTodoBody, stickyNoteBodyPreview, textToTodo, todoToHtml } from './note-text';
import { resolveNoteColors } from './palette';
import { applyPatches, PendingPatches } from './patch-store';

const note = (overrides: Partial<StickyNote> = {}): StickyNote => ({
  id: 'n1',
  title: null,
  body: '<p>hello</p>',
  colors: { id: 'color-yellow', colorHeader: '#FFEFBE', colorBody: '#FFF5DF', colorText: '#18181A' },
  position: { x: 0, y: 0 },
  size: { width: 400, height: 250 },
  isActive: true,
  chatLinkedConversationId: null,
  chatLinkedMessageId: null,
  ...overrides,
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

describe('pending patches', () => {
  test.each<{ name: string; edits: StickyNotePatch[]; sent: StickyNotePatch }>([
    { name: 'two edits within one interval go out as one request', edits: [{ title: 'a' }, { body: 'b' }], sent: { title: 'a', body: 'b' } },
    { name: 'a later edit of the same field wins', edits: [{ position: { x: 1, y: 1 } }, { position: { x: 5, y: 6 } }], sent: { position: { x: 5, y: 6 } } },
    { name: 'fields of different kinds merge', edits: [{ isActive: false }, { size: { width: 300, height: 200 } }, { isActive: true }], sent: { isActive: true, size: { width: 300, height: 200 } } },
  ])('$name', async ({ edits, sent }) => {
    const patches = new PendingPatches();
    for (const edit of edits) patches.schedule('n1', edit);
    const send = vi.fn(async (id: string, patch: StickyNotePatch) => note({ id, ...patch }));
    await patches.flush(send, () => {});
    expect(send.mock.calls).toEqual([['n1', sent]]);
    expect(patches.hasPending).toBe(false);
  });

  test('an edit made while its patch is in flight stays for the next flush', async () => {
    const patches = new PendingPatches();
    patches.schedule('n1', { title: 'first' });
    const answer = deferred<StickyNote>();
    const send = vi.fn().mockReturnValueOnce(answer.promise).mockResolvedValue(note());
    const flushing = patches.flush(send, () => {});
    await Promise.resolve();
    await Promise.resolve();
    patches.schedule('n1', { body: 'newer' });
    answer.resolve(note({ title: 'first' }));
    await flushing;
    expect(patches.snapshot().get('n1')).toEqual({ title: 'first', body: 'newer' });
    await patches.flush(send, () => {});
    expect(send.mock.calls[1]).toEqual(['n1', { title: 'first', body: 'newer' }]);
    expect(patches.hasPending).toBe(false);
  });

  test('two flushes never send at the same time, and a failure keeps the patch', async () => {
    const patches = new PendingPatches();
    patches.schedule('n1', { title: 'x' });
    let inFlight = 0;
    let most = 0;
    const send = vi.fn(async () => {
      inFlight += 1;
      most = Math.max(most, inFlight);
      await new Promise((done) => setTimeout(done, 5));
      inFlight -= 1;
      throw new Error('offline');
    });
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    await Promise.all([patches.flush(send, () => {}), patches.flush(send, () => {})]);
    expect(most).toBe(1);
    expect(send).toHaveBeenCalledTimes(2);
    expect(patches.snapshot().get('n1')).toEqual({ title: 'x' });
    expect(errors).toHaveBeenCalledWith('Failed to save sticky note:', expect.objectContaining({ name: 'Error' }));
    errors.mockRestore();
  });

  test('the visible notes show the patched values and keep their order', () => {
    const patches = new Map<string, StickyNotePatch>([['b', { title: 'patched' }]]);
    const shown = applyPatches([note({ id: 'a' }), note({ id: 'b' })], patches);
    expect(shown.map((item) => [item.id, item.title])).toEqual([['a', null], ['b', 'patched']]);
  });
});

describe('note text', () => {
  test('a body of open and done lines is a to-do list with its items', () => {
    const body = '[ ] a\n[x] b';
    expect(isTodoBody(body)).toBe(true);
    expect(parseTodoBody(body)).toEqual([{ done: false, text: 'a' }, { done: true, text: 'b' }]);
  });

  test.each([
    ['plain text', 'a\n[ ] b', false],
    ['empty', '   ', false],
    ['a JSON-encoded to-do body', JSON.stringify('[x] done'), true],
  ])('%s is read as a to-do list: %s', (_name, body, expected) => expect(isTodoBody(body)).toBe(expected));

  test('switching to text and back keeps the characters as typed', () => {
    expect(todoToHtml('[ ] a<b')).toBe('<p>a&lt;b</p>');
    expect(textToTodo('<p>a&lt;b</p><p>[x] c</p><p> </p>')).toBe('[ ] a<b\n[x] c');
    expect(textToTodo('one\n\ntwo')).toBe('[ ] one\n[ ] two');
  });

  test.each([
    ['<p>  </p><p>Second line</p>', 'Second line'],
    ['[X]   shopping\n[ ] milk', 'shopping'],
    [JSON.stringify('<p>wrapped</p>'), 'wrapped'],
    ['null', null],
    ['<p></p>', null],
  ])('preview of %j is %j', (body, expected) => expect(stickyNoteBodyPreview(body)).toBe(expected));

  test('the title wins over the body and is cut to 80 characters', () => {
    expect(derivedTitle({ title: `  ${'t'.repeat(100)} `, body: '<p>b</p>' })).toBe('t'.repeat(80));
    expect(derivedTitle({ title: '   ', body: '<p>b</p>' })).toBe('b');
  });
});

describe('chat card', () => {
  test('a card keeps the note and reads back', () => {
    const card = parseStickyNoteMessageContent(buildStickyNoteCard(note({ body: '[ ] a<b\n[x] c', title: 'T "q" <x>' })));
    expect(card).toMatchObject({ noteId: 'n1', title: 'T "q" <x>', mode: 'todo', todoBody: '[ ] a<b\n[x] c', bodyHtml: '', width: 400 });
  });

  test('every attribute is escaped, so a title cannot open another attribute or element', () => {
    const content = buildStickyNoteCard(note({ title: `x" onmouseover="alert(1)' ><img src=x>` }));
    const element = new DOMParser().parseFromString(content, 'text/html').querySelector('[data-type="sticky-note"]')!;
    expect(element.getAttributeNames()).toEqual([
      'data-type', 'data-note-id', 'data-title', 'data-color-id', 'data-color-header', 'data-color-body', 'data-color-text', 'data-width', 'data-height', 'data-mode',
    ]);
    expect(element.querySelector('img')).toBeNull();
  });

  test.each([
    ['a colour that is not #rrggbb', '<div data-type="sticky-note" data-note-id="n" data-color-header="red;background:url(x)"></div>', { colorHeader: '#FFEFBE' }],
    ['a width of 0', '<div data-type="sticky-note" data-note-id="n" data-width="0" data-height="50"></div>', { width: 400, height: 120 }],
    ['single quotes', "<div data-type='sticky-note' data-note-id='n' data-color-body='#112233'><p>x</p></div>", { colorBody: '#112233', mode: 'rich', bodyHtml: '<p>x</p>' }],
  ])('%s', (_name, content, expected) => expect(parseStickyNoteMessageContent(content)).toMatchObject(expected));

  test('content without a note id is not a card, and its preview says so', () => {
    expect(parseStickyNoteMessageContent('<div data-type="sticky-note"></div>')).toBeNull();
    expect(stickyNoteMessagePreview('<div data-type="sticky-note"></div>')).toBe('📝 یادداشت');
    expect(stickyNoteMessagePreview(buildStickyNoteCard(note({ body: '<p>from the body</p>' })))).toBe('📝 from the body');
  });

  test('colours follow the theme by base name and keep unknown ones', () => {
    const purple = { id: 'color-purple', colorHeader: '#000000', colorBody: '#000000', colorText: '#000000' };
    expect(resolveNoteColors(purple, true)).toEqual({ id: 'color-purple', colorHeader: '#E89AD8', colorBody: '#D47BC4', colorText: '#2A1228' });
    expect(resolveNoteColors(purple, false).colorHeader).toBe('#FED0FD');
    const custom = { id: 'mine', colorHeader: '#010101', colorBody: '#020202', colorText: '#030303' };
    expect([resolveNoteColors(custom, true), resolveNoteColors(custom, false)]).toEqual([custom, custom]);
  });
});

describe('geometry', () => {
  const board = { width: 1000, height: 800 };
  test('a card wider than the space left is moved in', () => {
    expect(clampPosition({ x: 900, y: -20 }, { width: 500, height: 250 }, board)).toEqual({ x: 500, y: 0 });
    expect(clampPosition({ x: 10, y: 10 }, { width: 1200, height: 900 }, board)).toEqual({ x: 0, y: 0 });
  });

  test.each([
    [{ dx: 1000, dy: 1000 }, { width: 900, height: 700 }],
    [{ dx: -1000, dy: -1000 }, { width: 200, height: 120 }],
    [{ dx: 10, dy: 20 }, { width: 410, height: 270 }],
  ])('the corner handle with %j gives %j', (delta, expected) =>
    expect(resizeFromCorner({ width: 400, height: 250 }, { x: 100, y: 100 }, delta, board)).toEqual(expected));

  test.each([
    ['shrinks from the top', { top: 100, height: 300 }, 50, { top: 150, height: 250 }],
    ['stops at the minimum height', { top: 100, height: 300 }, 500, { top: 280, height: 120 }],
    ['stops at the board top', { top: 100, height: 300 }, -500, { top: 0, height: 400 }],
  ])('the top handle %s', (_name, start, dy, expected) => expect(resizeFromTop(start, dy, board)).toEqual(expected));
});
