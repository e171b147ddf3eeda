// @vitest-environment node
import { QueryClient } from '@tanstack/react-query';
import { describe, expect, test } from 'vitest';
import { moveWhiteboardItem, readWhiteboardDrop, WHITEBOARD_DRAG_TYPE, type WhiteboardDragPayload } from './hierarchy';
import { filterTemplates } from './templates';

const dropOf = (data: Record<string, string>) =>
  ({ dataTransfer: { getData: (type: string) => data[type] ?? '', types: Object.keys(data) } }) as unknown as DragEvent;

describe('drops', () => {
  test.each<[string, Record<string, string>, WhiteboardDragPayload | null]>([
    ['the whiteboard type', { [WHITEBOARD_DRAG_TYPE]: '{"id":"a","kind":"folder","parentId":"p"}' }, { id: 'a', kind: 'folder', parentId: 'p' }],
    ['plain text when the type is missing', { 'text/plain': '{"id":"b","kind":"whiteboard","parentId":null}' }, { id: 'b', kind: 'whiteboard', parentId: null }],
    ['an unknown kind', { 'text/plain': '{"id":"b","kind":"file"}' }, null],
    ['an id that is not text', { 'text/plain': '{"id":5,"kind":"folder"}' }, null],
    ['text that is not JSON', { 'text/plain': 'hello' }, null],
  ])('reads %s', (_name, data, expected) => expect(readWhiteboardDrop(dropOf(data))).toEqual(expected));

  test.each<[string, WhiteboardDragPayload, string | null]>([
    ['a folder onto itself', { id: 'f', kind: 'folder', parentId: null }, 'f'],
    ['a board onto the folder that holds it', { id: 'b', kind: 'whiteboard', parentId: 'f' }, 'f'],
    ['a root folder onto the root', { id: 'f', kind: 'folder', parentId: null }, null],
  ])('%s changes nothing and asks the service nothing', async (_name, payload, target) => {
    await expect(moveWhiteboardItem(new QueryClient(), payload, target)).resolves.toBe('unchanged');
  });
});

describe('template gallery', () => {
  test.each([
    ['همه', '', 8],
    ['جلسه', '', 2],
    ['همه', 'نقشه', 3],
    ['محصول', 'نقشه', 1],
    ['آموزش', 'کانبان', 0],
  ])('category %s with %j shows %i templates', (category, search, count) => expect(filterTemplates(category, search)).toHaveLength(count));
});
