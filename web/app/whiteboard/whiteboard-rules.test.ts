// @vitest-environment node
import { QueryClient } from '@tanstack/react-query';
import { describe, expect, test } from 'vitest';
import { moveWhiteboardItem, readWhiteboardDrop, WHITEBOARD_DRAG_TYPE, type WhiteboardDragPayload } from './hierarchy';
import { filterTemplates } from './templates';
import { drawnForDarkCanvas, throughDarkFilter } from './dark-canvas';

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

describe('the dark canvas', () => {
  const rgb = (hex: string) => [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16) / 255) as [number, number, number];
  const bytes = (colour: readonly number[]) => colour.map((channel) => Math.round(channel * 255));

  test.each([
    ['a mid grey', '#404040'],
    ['a dark blue-grey', '#1c2230'],
    ['a light colour', '#c8d0e0'],
  ])('shows %s exactly when the colour drawn for it is filtered', (_name, hex) => {
    const shown = bytes(throughDarkFilter(drawnForDarkCanvas(rgb(hex))));
    bytes(rgb(hex)).forEach((channel, index) => expect(Math.abs(shown[index]! - channel)).toBeLessThanOrEqual(1));
  });

  test('a background darker than the filter can show comes as near as it can, and stays dark', () => {
    const shown = bytes(throughDarkFilter(drawnForDarkCanvas(rgb('#0b0f18'))));
    expect(Math.max(...shown)).toBeLessThanOrEqual(24);
  });

  test('the default stroke shows light on it', () => {
    expect(Math.min(...bytes(throughDarkFilter(rgb('#1e1e1e'))))).toBeGreaterThan(200);
  });
});
