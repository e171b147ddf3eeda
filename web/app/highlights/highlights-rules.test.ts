// @vitest-environment node
import { describe, expect, test } from 'vitest';
import { reorderedList, sortByOrder } from './reorder';

const five = [5, 3, 1, 4, 2].map((order) => ({ id: `h${order}`, sortOrder: order }));

describe('reordering by drag', () => {
  test('dragging the third of five onto the first renumbers from 1 and updates only the first three', () => {
    const result = reorderedList(sortByOrder(five), 'h3', 'h1');
    expect(result?.items.map((item) => [item.id, item.sortOrder])).toEqual([
      ['h3', 1],
      ['h1', 2],
      ['h2', 3],
      ['h4', 4],
      ['h5', 5],
    ]);
    expect(result?.updates).toEqual([
      { id: 'h3', sortOrder: 1 },
      { id: 'h1', sortOrder: 2 },
      { id: 'h2', sortOrder: 3 },
    ]);
  });

  test('orders that had gaps or ties are numbered afresh', () => {
    const result = reorderedList([{ id: 'a', sortOrder: 0 }, { id: 'b', sortOrder: 0 }, { id: 'c', sortOrder: 10 }], 'c', 'b');
    expect(result?.updates).toEqual([
      { id: 'a', sortOrder: 1 },
      { id: 'c', sortOrder: 2 },
      { id: 'b', sortOrder: 3 },
    ]);
  });

  test.each([
    ['without a target', 'h1', null],
    ['onto itself', 'h2', 'h2'],
    ['with an unknown item', 'nope', 'h1'],
  ])('a drop %s changes nothing', (_name, active, over) => {
    expect(reorderedList(sortByOrder(five), active, over)).toBeNull();
  });
});
