// The list's view mode, kept in localStorage.
export type WhiteboardListView = 'table' | 'grid';
const KEY = 'whiteboard-list-view-v1';

export function readListView(): WhiteboardListView {
  try {
    return localStorage.getItem(KEY) === 'grid' ? 'grid' : 'table';
  } catch {
    return 'table';
  }
}

export function storeListView(view: WhiteboardListView): void {
  try {
    localStorage.setItem(KEY, view);
  } catch {
    // The choice then lasts for this visit only.
  }
}
