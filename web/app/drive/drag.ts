// Moving files by drag and drop: the payload of a dragged file, the test whether a drag may be
// dropped on a folder, the mark of an accepting target, and reading the payload of a drop.
import type { DriveNode } from './contracts';

export const DRIVE_DRAG_TYPE = 'application/x-trelvon-drive-node';
export const DRAG_END_EVENT = 'drive-file-drag-end';
export const DROP_TARGET_ATTRIBUTE = 'data-drive-folder-drop';

export interface DriveDragPayload {
  id: string;
  kind: 'file';
  parentId: string | null;
}

type DragLike = Pick<DragEvent, 'dataTransfer'>;

let dragging: DriveDragPayload | null = null;

export function startFileDrag(event: DragLike, node: Pick<DriveNode, 'id' | 'parentId'>): void {
  dragging = { id: node.id, kind: 'file', parentId: node.parentId };
  const data = JSON.stringify(dragging);
  const transfer = event.dataTransfer;
  if (!transfer) return;
  try {
    transfer.setData(DRIVE_DRAG_TYPE, data);
  } catch {
    // Some engines refuse custom types; the plain copy and the module value carry it.
  }
  transfer.setData('text/plain', data);
  transfer.effectAllowed = 'move';
}

export function endFileDrag(): void {
  dragging = null;
  window.dispatchEvent(new Event(DRAG_END_EVENT));
  for (const element of document.querySelectorAll<HTMLElement>(`[${DROP_TARGET_ATTRIBUTE}]`)) unmarkDropTarget(element);
}

// Files from the operating system are uploads, never moves.
export function acceptsDriveDrag(event: DragLike): boolean {
  if (dragging) return true;
  const types = Array.from(event.dataTransfer?.types ?? []);
  return !types.includes('Files') && types.includes(DRIVE_DRAG_TYPE);
}

function parsePayload(text: string): DriveDragPayload | null {
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== 'object' || value === null) return null;
    const { id, kind, parentId } = value as Record<string, unknown>;
    if (kind !== 'file' || typeof id !== 'string') return null;
    return { id, kind, parentId: typeof parentId === 'string' ? parentId : null };
  } catch {
    return null;
  }
}

export function readDropPayload(event: DragLike): DriveDragPayload | null {
  if (dragging) return dragging;
  const transfer = event.dataTransfer;
  if (!transfer) return null;
  return parsePayload(transfer.getData(DRIVE_DRAG_TYPE) || transfer.getData('text/plain'));
}

export function markDropTarget(element: HTMLElement): void {
  element.style.outline = '2px solid var(--destructive)';
  element.style.outlineOffset = '-2px';
  element.style.background = 'color-mix(in oklab, var(--destructive) 12%, transparent)';
}

export function unmarkDropTarget(element: HTMLElement): void {
  element.style.outline = '';
  element.style.outlineOffset = '';
  element.style.background = '';
}

// Nothing moves when the file is the target or already lies in it.
export function isNoMove(payload: DriveDragPayload, targetFolderId: string | null): boolean {
  return payload.id === targetFolderId || payload.parentId === targetFolderId;
}
