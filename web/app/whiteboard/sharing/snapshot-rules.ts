// What a board's picture is made of and what it is called: pure rules, apart from the editor.
import type { ExcalidrawElement } from '@excalidraw/excalidraw/element/types';

export type SnapshotScope = 'entire' | 'selection';

const FILE_NAME_LIMIT = 120;
// Characters no file system takes in a name, and control characters.
const UNSAFE_NAME_CHARACTERS = /[/\\:*?"<>|\u0000-\u001f]/g;

export function snapshotFileName(title: string, scope: SnapshotScope): string {
  const base = (title.trim() || 'Whiteboard').replace(UNSAFE_NAME_CHARACTERS, '-').slice(0, FILE_NAME_LIMIT);
  return `${base}${scope === 'selection' ? '-selection' : ''}.png`;
}

// The selected elements, the text inside a selected container, and what lies in a selected frame.
export function selectedForSnapshot(elements: readonly ExcalidrawElement[], selectedIds: Readonly<Record<string, unknown>>): ExcalidrawElement[] {
  const selected = (id: string | null | undefined) => Boolean(id && selectedIds[id]);
  return elements.filter(
    (element) =>
      !element.isDeleted &&
      (selected(element.id) || (element.type === 'text' && selected(element.containerId)) || selected(element.frameId)),
  );
}
