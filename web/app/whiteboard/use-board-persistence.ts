// The open board's local-first persistence: a local save 400 ms after the last change, a
// thumbnail every 10 s after changes, a service sync every 2 s, and a final keep-alive send
// when the page goes away.
import type { ExcalidrawElement } from '@excalidraw/excalidraw/element/types';
import type { AppState, BinaryFiles } from '@excalidraw/excalidraw/types';
import debounce from 'lodash.debounce';
import { useCallback, useEffect, useMemo, useRef } from 'react';
import { getAccessToken } from '../api/refresh';
import { toast } from '../kit/toast/toaster';
import { readAccessToken, subscribeSession } from '../session/session-store';
import { BoardSync } from './board-sync';
import { BoardUploads } from './board-uploads';
import { getLocalBoard, mergeLocalBoard, saveLocalEdit } from './local-store';
import { whiteboardMessages as text } from './messages';
import { sceneContentJson } from './scene-content';
import { loggableError } from '../api/loggable-error';

const LOCAL_SAVE_DELAY_MS = 400;
const THUMBNAIL_INTERVAL_MS = 10_000;
const SYNC_INTERVAL_MS = 2_000;
const TOKEN_INTERVAL_MS = 30_000;
const SYNC_ERROR_GAP_MS = 8_000;

interface Scene {
  elements: readonly ExcalidrawElement[];
  appState: AppState | null;
  files: BinaryFiles;
}

// `serverJson`: the content the service is known to hold when the board opened (null when the
// local copy holds more).
export function useBoardPersistence(boardId: string, serverJson: string | null, dark: boolean) {
  const scene = useRef<Scene>({ elements: [], appState: null, files: {} });
  const changes = useRef(0);
  const savedJson = useRef<string | null>(serverJson);
  const sentJson = useRef<string | null>(serverJson);
  const token = useRef<string | null>(null);
  const darkRef = useRef(dark);
  darkRef.current = dark;

  const uploads = useMemo(() => new BoardUploads(() => token.current), []);
  const sync = useMemo(
    () =>
      new BoardSync(boardId, {
        read: getLocalBoard,
        merge: mergeLocalBoard,
        uploadThumbnail: (id, dataUrl, mode) => uploads.uploadThumbnail(id, dataUrl, mode),
        sendContent: async (id, content, mode) => {
          const stamp = await uploads.sendContent(id, content, mode);
          sentJson.current = JSON.stringify(content);
          return stamp;
        },
      }),
    [boardId, uploads],
  );

  const currentJson = useCallback(() => {
    const { elements, appState, files } = scene.current;
    return appState ? sceneContentJson(elements, appState, files) : null;
  }, []);

  const saveLocally = useMemo(
    () =>
      debounce(() => {
        const json = currentJson();
        if (json === null || json === savedJson.current) return;
        savedJson.current = json;
        saveLocalEdit(boardId, json).catch((error: unknown) => console.error('Whiteboard local save failed:', loggableError(error)));
      }, LOCAL_SAVE_DELAY_MS),
    [boardId, currentJson],
  );

  const onChange = useCallback(
    (elements: readonly ExcalidrawElement[], appState: AppState, files: BinaryFiles) => {
      scene.current = { elements, appState, files };
      changes.current += 1;
      saveLocally();
    },
    [saveLocally],
  );

  useEffect(() => {
    let alive = true;
    const refreshToken = () =>
      getAccessToken()
        .then((value) => alive && (token.current = value))
        .catch(() => {});
    void refreshToken();
    const tokenTimer = window.setInterval(refreshToken, TOKEN_INTERVAL_MS);
    const unsubscribe = subscribeSession(() => (token.current = readAccessToken()));

    let lastSyncError = 0;
    const syncTimer = window.setInterval(() => {
      sync.sync('normal').catch((error: unknown) => {
        console.error('Whiteboard sync failed:', loggableError(error));
        if (Date.now() - lastSyncError >= SYNC_ERROR_GAP_MS) {
          lastSyncError = Date.now();
          toast.error(text.syncFailed);
        }
      });
    }, SYNC_INTERVAL_MS);

    let thumbnailCounter = 0;
    let thumbnailHash: string | null = null;
    let thumbnailRunning = false;
    const thumbnailTimer = window.setInterval(() => {
      const counter = changes.current;
      const { elements, appState, files } = scene.current;
      const visible = elements.filter((element) => !element.isDeleted);
      if (thumbnailRunning || counter === thumbnailCounter || !appState || visible.length === 0) return;
      thumbnailRunning = true;
      import('./thumbnail')
        .then(({ makeThumbnail }) => makeThumbnail(visible, appState, files, darkRef.current))
        .then(async ({ dataUrl, hash }) => {
          if (hash !== thumbnailHash) {
            await mergeLocalBoard(boardId, { thumbnailDataUrl: dataUrl, thumbnailDirty: true });
            thumbnailHash = hash;
          }
          if (changes.current === counter) thumbnailCounter = counter;
        })
        .catch((error: unknown) => console.warn('Whiteboard thumbnail failed:', loggableError(error)))
        .finally(() => (thumbnailRunning = false));
    }, THUMBNAIL_INTERVAL_MS);

    // The page may be gone before the local store answers, so the scene is sent as it stands.
    const finalFlush = () => {
      saveLocally.flush();
      const json = currentJson();
      if (json === null || json === sentJson.current) return;
      sync
        .finalSend(() => uploads.sendContent(boardId, JSON.parse(json) as Record<string, unknown>, 'keep-alive'))
        .then(() => (sentJson.current = json))
        .catch((error: unknown) => console.error('Whiteboard keep-alive send failed:', loggableError(error)));
    };
    window.addEventListener('pagehide', finalFlush);
    window.addEventListener('beforeunload', finalFlush);
    return () => {
      alive = false;
      window.clearInterval(tokenTimer);
      window.clearInterval(syncTimer);
      window.clearInterval(thumbnailTimer);
      unsubscribe();
      window.removeEventListener('pagehide', finalFlush);
      window.removeEventListener('beforeunload', finalFlush);
      uploads.abortThumbnail();
      finalFlush();
    };
  }, [boardId, currentJson, saveLocally, sync, uploads]);

  return { onChange };
}
