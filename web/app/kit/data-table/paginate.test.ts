import { describe, expect, it } from 'vitest';
import { pageList, paginate } from './paginate';

const items = Array.from({ length: 23 }, (_, index) => index + 1);

describe('paginate', () => {
  it.each([
    ['the first page', 1, { first: 1, length: 10, page: 1 }],
    ['a middle page', 2, { first: 11, length: 10, page: 2 }],
    ['the short last page', 3, { first: 21, length: 3, page: 3 }],
    ['page 0, clamped to the first', 0, { first: 1, length: 10, page: 1 }],
    ['a negative page', -5, { first: 1, length: 10, page: 1 }],
    ['a page past the end, clamped to the last', 9, { first: 21, length: 3, page: 3 }],
    ['a page that is not a number', Number.NaN, { first: 1, length: 10, page: 1 }],
  ])('%s', (_case, page, expected) => {
    const slice = paginate(items, page);
    expect(slice.items[0]).toBe(expected.first);
    expect(slice.items).toHaveLength(expected.length);
    expect(slice.page).toBe(expected.page);
    expect(slice.total).toBe(23);
    expect(slice.totalPages).toBe(3);
  });

  it('returns one empty page for no items', () => {
    expect(paginate([], 4)).toEqual({ items: [], page: 1, total: 0, totalPages: 1 });
  });

  it('honours the page size', () => {
    const slice = paginate(items, 2, 5);
    expect(slice.items).toEqual([6, 7, 8, 9, 10]);
    expect(slice.totalPages).toBe(5);
  });
});

const render = (current: number, total: number) =>
  pageList(current, total).map((entry) => (entry.kind === 'page' ? entry.page : '…'));

describe('pageList', () => {
  it.each([
    [5, 10, [1, '…', 4, 5, 6, '…', 10]],
    [1, 10, [1, 2, '…', 10]],
    [10, 10, [1, '…', 9, 10]],
    [3, 10, [1, 2, 3, 4, '…', 10]],
    [4, 10, [1, '…', 3, 4, 5, '…', 10]],
    [1, 1, [1]],
    [2, 3, [1, 2, 3]],
    [1, 4, [1, 2, '…', 4]],
  ])('page %s of %s', (current, total, expected) => {
    expect(render(current, total)).toEqual(expected);
  });
});
