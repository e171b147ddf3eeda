// Moves of boards and folders between folders, shared by the list and the sidebar, and the one
// refresh of every view of the tree after a change.
import type { QueryClient } from '@tanstack/react-query';
import { getWhiteboardBreadcrumb, updateWhiteboard, updateWhiteboardFolder, WHITEBOARD_FOLDERS_KEY, WHITEBOARDS_KEY } from './endpoints';

export const WHITEBOARD_DRAG_TYPE = 'application/x-qirodesk-whiteboard-item';
export const HIERARCHY_CHANGED_EVENT = 'whiteboard-hierarchy-changed';

export interface WhiteboardDragPayload {
  id: string;
  kind: 'whiteboard' | 'folder';
  parentId: string | null;
}

export async function hierarchyChanged(client: QueryClient, options: { broadcast?: boolean } = {}): Promise<void> {
  await Promise.all([client.invalidateQueries({ queryKey: WHITEBOARD_FOLDERS_KEY }), client.invalidateQueries({ queryKey: WHITEBOARDS_KEY })]);
  if (options.broadcast) window.dispatchEvent(new Event(HIERARCHY_CHANGED_EVENT));
}

export type MoveOutcome = 'moved' | 'unchanged' | 'into-own-branch';

// A folder never goes into itself or below itself: the target's chain of folders is read first.
export async function moveWhiteboardItem(
  client: QueryClient,
  payload: WhiteboardDragPayload,
  targetId: string | null,
  options: { broadcast?: boolean } = {},
): Promise<MoveOutcome> {
  if (payload.id === targetId || payload.parentId === targetId) return 'unchanged';
  if (payload.kind === 'folder') {
    if (targetId !== null) {
      const { nodes } = await getWhiteboardBreadcrumb.request(targetId);
      if (nodes.some((node) => node.id === payload.id)) return 'into-own-branch';
    }
    await updateWhiteboardFolder.request(payload.id, { parentId: targetId });
  } else {
    await updateWhiteboard.request(payload.id, { folderId: targetId });
  }
  await hierarchyChanged(client, options);
  return 'moved';
}

let dragInProgress: WhiteboardDragPayload | null = null;

export function startWhiteboardDrag(event: DragEvent | React.DragEvent, payload: WhiteboardDragPayload): void {
  dragInProgress = payload;
  const text = JSON.stringify(payload);
  try {
    event.dataTransfer?.setData(WHITEBOARD_DRAG_TYPE, text);
  } catch {
    // Some browsers refuse custom types; the plain copy and the module variable remain.
  }
  event.dataTransfer?.setData('text/plain', text);
  if (event.dataTransfer) event.dataTransfer.effectAllowed = 'move';
}

export function acceptsWhiteboardDrag(event: DragEvent | React.DragEvent): boolean {
  return dragInProgress !== null || [...(event.dataTransfer?.types ?? [])].includes(WHITEBOARD_DRAG_TYPE);
}

function parsePayload(text: string | undefined): WhiteboardDragPayload | null {
  if (!text) return null;
  try {
    const value = JSON.parse(text) as Partial<WhiteboardDragPayload>;
    if (typeof value.id !== 'string' || (value.kind !== 'whiteboard' && value.kind !== 'folder')) return null;
    return { id: value.id, kind: value.kind, parentId: typeof value.parentId === 'string' ? value.parentId : null };
  } catch {
    return null;
  }
}

export function readWhiteboardDrop(event: DragEvent | React.DragEvent): WhiteboardDragPayload | null {
  return dragInProgress ?? parsePayload(event.dataTransfer?.getData(WHITEBOARD_DRAG_TYPE) || event.dataTransfer?.getData('text/plain'));
}

const DROP_ATTRIBUTE = 'data-whiteboard-folder-drop';

export function markDropTarget(element: HTMLElement): void {
  element.style.outline = '2px solid var(--primary)';
  element.style.outlineOffset = '-2px';
  element.style.background = 'color-mix(in oklab, var(--primary) 12%, transparent)';
}

export function unmarkDropTarget(element: HTMLElement): void {
  element.style.outline = '';
  element.style.outlineOffset = '';
  element.style.background = '';
}

export function endWhiteboardDrag(): void {
  dragInProgress = null;
  for (const element of document.querySelectorAll<HTMLElement>(`[${DROP_ATTRIBUTE}]`)) unmarkDropTarget(element);
}
