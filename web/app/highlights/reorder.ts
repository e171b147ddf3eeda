// A drag within a sorted list: the new order, every item numbered by its place from 1, and the
// updates for the items whose number changed.
export interface Ordered {
  id: string;
  sortOrder: number;
}

export function sortByOrder<T extends Ordered>(items: readonly T[]): T[] {
  return [...items].sort((first, second) => first.sortOrder - second.sortOrder);
}

export function reorderedList<T extends Ordered>(
  sorted: readonly T[],
  activeId: string,
  overId: string | null,
): { items: T[]; updates: { id: string; sortOrder: number }[] } | null {
  if (overId === null || activeId === overId) return null;
  const from = sorted.findIndex((item) => item.id === activeId);
  const to = sorted.findIndex((item) => item.id === overId);
  if (from < 0 || to < 0) return null;
  const moved = [...sorted];
  const [item] = moved.splice(from, 1);
  moved.splice(to, 0, item!);
  const items = moved.map((entry, index) => ({ ...entry, sortOrder: index + 1 }));
  const before = new Map(sorted.map((entry) => [entry.id, entry.sortOrder]));
  const updates = items.filter((entry) => before.get(entry.id) !== entry.sortOrder).map(({ id, sortOrder }) => ({ id, sortOrder }));
  return { items, updates };
}
