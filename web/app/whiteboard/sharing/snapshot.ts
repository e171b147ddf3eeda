// A board as a PNG picture to send: the whole scene or the selection, at scale 1, with the
// board's background, named after the board's title.
import { exportToBlob, restoreAppState, restoreElements } from '@excalidraw/excalidraw';
import type { ExcalidrawElement } from '@excalidraw/excalidraw/element/types';
import { selectedForSnapshot, snapshotFileName, type SnapshotScope } from './snapshot-rules';
import type { AppState, BinaryFiles, ExcalidrawImperativeAPI } from '@excalidraw/excalidraw/types';
import { whiteboardMessages as text } from '../messages';

async function renderPng(elements: readonly ExcalidrawElement[], appState: Partial<AppState>, files: BinaryFiles | null, name: string): Promise<File> {
  let blob: Blob | null = null;
  try {
    blob = await exportToBlob({
      elements,
      appState: {
        ...appState,
        exportBackground: true,
        exportWithDarkMode: appState.theme === 'dark',
        exportEmbedScene: false,
        exportScale: 1,
        selectedElementIds: {},
      },
      files,
      mimeType: 'image/png',
      exportPadding: 24,
    });
  } catch (error) {
    throw new Error(text.snapshotFailed, { cause: error });
  }
  if (!blob || blob.size === 0 || blob.type !== 'image/png') throw new Error(text.snapshotFailed);
  return new File([blob], name, { type: 'image/png' });
}

export async function exportWhiteboardSnapshot(api: ExcalidrawImperativeAPI, scope: SnapshotScope, title: string): Promise<File> {
  const appState = api.getAppState();
  const live = api.getSceneElements().filter((element) => !element.isDeleted);
  const elements = scope === 'selection' ? selectedForSnapshot(live, appState.selectedElementIds) : live;
  if (elements.length === 0 && scope === 'selection') throw new Error(text.selectFirst);
  return renderPng(elements, appState, api.getFiles(), snapshotFileName(title, scope));
}

export async function exportSavedWhiteboardSnapshot(content: Record<string, unknown>, title: string): Promise<File> {
  const elements = restoreElements((content.elements ?? null) as never, null).filter((element) => !element.isDeleted);
  const appState = restoreAppState((content.appState ?? null) as never, null);
  return renderPng(elements, appState, (content.files ?? null) as BinaryFiles | null, snapshotFileName(title, 'entire'));
}
