// The stored form of a scene: the editor's storage serialisation plus the image files its
// elements use, so pictures travel with the board.
import { serializeAsJSON } from '@excalidraw/excalidraw';
import type { ExcalidrawElement } from '@excalidraw/excalidraw/element/types';
import type { AppState, BinaryFiles } from '@excalidraw/excalidraw/types';

export function sceneContentJson(elements: readonly ExcalidrawElement[], appState: Partial<AppState>, files: BinaryFiles): string {
  const scene = JSON.parse(serializeAsJSON(elements, appState, files, 'database')) as Record<string, unknown>;
  const used: BinaryFiles = {};
  for (const element of elements) {
    if (element.isDeleted || element.type !== 'image' || !element.fileId) continue;
    const file = files[element.fileId];
    if (file) used[element.fileId] = file;
  }
  return JSON.stringify({ ...scene, files: used });
}
