// The board editor (/panel/whiteboard/{boardId}): the board is opened from the device's copy or
// the service's, then edited locally first and kept in step with the service.
import { Excalidraw, FONT_FAMILY, MainMenu, restoreAppState, restoreElements } from '@excalidraw/excalidraw';
import '@excalidraw/excalidraw/index.css';
import './editor/whiteboard-editor.css';
import type { ExcalidrawImperativeAPI, ExcalidrawInitialDataState } from '@excalidraw/excalidraw/types';
import { useQueryClient } from '@tanstack/react-query';
import { useTheme } from 'next-themes';
import { useEffect, useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { loggableError } from '../api/loggable-error';
import { PageLoader } from '../kit/page-loader';
import { toast } from '../kit/toast/toaster';
import type { Whiteboard } from './contracts';
import { getWhiteboard, updateWhiteboard } from './endpoints';
import { chooseBoardContent } from './load-rule';
import { getLocalBoard, mergeLocalBoard, putLocalBoard, readLocalContent } from './local-store';
import { whiteboardMessages as text } from './messages';
import { BoardShareEntries } from './editor/BoardShareEntries';
import { NameDialog } from './NameDialog';
import { sceneContentJson } from './scene-content';
import { useBoardPersistence } from './use-board-persistence';
import { exportWhiteboardSnapshot } from './sharing/snapshot';
import type { SnapshotScope } from './sharing/snapshot-rules';
import { ShareBoardDialog } from './sharing/ShareBoardDialog';
import { useWhiteboardSharing, type ShareRoad } from './sharing/use-whiteboard-sharing';
import { resolveViewBackground } from './view-background';

const LIST = '/panel/whiteboard';
const LIBRARY_RETURN_URL = `${typeof window === 'undefined' ? '' : window.location.origin}/panel/whiteboard`;
const loadCodeEditor = () => import('./editor/DiagramCodeEditor');

interface OpenedBoard {
  board: Whiteboard;
  content: Record<string, unknown>;
  serverJson: string | null;
  displaced: string | null;
}

async function openBoard(boardId: string): Promise<OpenedBoard> {
  const [board, local] = await Promise.all([getWhiteboard.request(boardId), getLocalBoard(boardId).catch(() => undefined)]);
  const serverJson = JSON.stringify(board.content);
  const choice = chooseBoardContent(local, board, serverJson);
  // A copy set aside earlier stays until the person restores or discards it.
  const keptAside = local?.displacedContent ?? null;
  if (choice === 'local') return { board, content: readLocalContent(local), serverJson: null, displaced: keptAside };
  const displaced = choice === 'server-keeping-local' && local ? local.content : keptAside;
  await putLocalBoard({
    id: boardId,
    content: serverJson,
    updatedAtLocal: board.updatedAt,
    lastSyncedAt: board.updatedAt,
    dirty: false,
    thumbnailDirty: false,
    localRevision: local?.localRevision ?? 0,
    serverUpdatedAt: board.updatedAt,
    ...(board.version !== undefined ? { serverVersion: board.version } : {}),
    ...(local?.thumbnailDataUrl || board.thumbnailUrl ? { thumbnailDataUrl: local?.thumbnailDataUrl ?? board.thumbnailUrl ?? undefined } : {}),
    ...(displaced ? { displacedContent: displaced } : {}),
  });
  return { board, content: board.content, serverJson, displaced };
}

// New text is written in the Persian face; the stored view state does not keep the choice.
function initialDataOf(content: Record<string, unknown>, background: string): ExcalidrawInitialDataState {
  const appState = restoreAppState((content.appState ?? null) as never, null);
  return {
    elements: restoreElements((content.elements ?? null) as never, null),
    appState: { ...appState, viewBackgroundColor: background, currentItemFontFamily: FONT_FAMILY.IRANSans },
    files: (content.files ?? undefined) as ExcalidrawInitialDataState['files'],
  };
}

export default function WhiteboardEditorPage() {
  const { boardId } = useParams();
  const navigate = useNavigate();
  const [opened, setOpened] = useState<OpenedBoard | null>(null);

  useEffect(() => {
    if (!boardId) {
      navigate(LIST, { replace: true });
      return;
    }
    let live = true;
    setOpened(null);
    openBoard(boardId).then(
      (result) => live && setOpened(result),
      (error: unknown) => {
        if (!live) return;
        console.error('Whiteboard failed to load:', loggableError(error));
        toast.error(text.loadFailed);
        navigate(LIST, { replace: true });
      },
    );
    return () => {
      live = false;
    };
  }, [boardId, navigate]);

  if (!boardId || !opened || opened.board.id !== boardId) return <PageLoader />;
  return <BoardEditor key={boardId} opened={opened} />;
}

function BoardEditor({ opened }: { opened: OpenedBoard }) {
  const { board } = opened;
  const navigate = useNavigate();
  const client = useQueryClient();
  const { resolvedTheme } = useTheme();
  const dark = resolvedTheme === 'dark';
  const [title, setTitle] = useState(board.title);
  const [renaming, setRenaming] = useState(false);
  const [api, setApi] = useState<ExcalidrawImperativeAPI | null>(null);
  const [initialData] = useState(() => initialDataOf(opened.content, resolveViewBackground(dark)));
  // The editor gives the opened scene back in its own normal form (an empty list where the store
  // had none): that form, not the stored text, is what an unedited board looks like.
  const [openedJson] = useState(() =>
    opened.serverJson === null ? null : sceneContentJson(initialData.elements ?? [], initialData.appState ?? {}, initialData.files ?? {}),
  );
  const { onChange } = useBoardPersistence(board.id, openedJson, dark);
  const sharing = useWhiteboardSharing();
  const shareSnapshot = (road: ShareRoad, scope: SnapshotScope) => api && sharing.share(road, () => exportWhiteboardSnapshot(api, scope, title));

  useEffect(() => {
    api?.updateScene({ appState: { viewBackgroundColor: resolveViewBackground(dark) } });
  }, [api, dark]);

  useEffect(() => {
    if (!api || !opened.displaced) return;
    const displaced = opened.displaced;
    const forget = () => void mergeLocalBoard(board.id, { displacedContent: undefined });
    const shown = toast.warning(text.localKeptAside, {
      duration: Infinity,
      // Both buttons beside the sentence would leave it a word wide: they go to a row of their own.
      classNames: { toast: 'flex-wrap', content: 'min-w-[75%]!' },
      action: {
        label: text.restoreLocal,
        onClick: () => {
          const restored = initialDataOf(readLocalContent({ id: board.id, content: displaced, updatedAtLocal: '', dirty: true, thumbnailDirty: false }), resolveViewBackground(dark));
          if (restored.files) api.addFiles(Object.values(restored.files));
          api.updateScene({ elements: restored.elements ?? [], appState: restored.appState as never });
          forget();
        },
      },
      cancel: { label: text.discardLocal, onClick: forget },
    });
    return () => void toast.dismiss(shown);
  }, [api, board.id, opened.displaced]);

  const rename = async (name: string) => {
    try {
      const saved = await updateWhiteboard.request(board.id, { title: name });
      setTitle(saved.title);
      await client.invalidateQueries({ queryKey: [`/v1/whiteboards/${board.id}`] });
      toast.success(text.renamed);
    } catch (error) {
      toast.error(text.renameFailed);
      throw error;
    }
  };

  return (
    <div className="relative h-full min-h-0 flex-1" lang="fa-IR" data-testid="whiteboard-editor">
      <Excalidraw
        initialData={initialData}
        onExcalidrawAPI={setApi}
        renderCustomContextMenu={(_elements, appState, close) => (
          <BoardShareEntries appState={appState} busy={sharing.busy} close={close} onShare={shareSnapshot} />
        )}
        loadCodeEditor={loadCodeEditor}
        onChange={onChange}
        theme={dark ? 'dark' : 'light'}
        langCode="fa-IR"
        libraryReturnUrl={LIBRARY_RETURN_URL}
        name={title || text.boardFallbackName}
        UIOptions={{ canvasActions: { loadScene: false, changeViewBackgroundColor: false } }}
      >
        <MainMenu>
          <MainMenu.Item onSelect={() => navigate(LIST)}>{text.backToList}</MainMenu.Item>
          <MainMenu.Separator />
          <MainMenu.Item onSelect={() => setRenaming(true)}>{title || text.untitledMenuTitle}</MainMenu.Item>
          <MainMenu.Item onSelect={() => toast.info(text.liveCollaborationSoon)}>{text.liveCollaboration}</MainMenu.Item>
          <MainMenu.Separator />
          <MainMenu.DefaultItems.Help />
        </MainMenu>
      </Excalidraw>
      <NameDialog
        open={renaming}
        title={text.renameBoardDialog}
        placeholder={text.renameBoardPlaceholder}
        initial={title}
        confirmLabel={text.save}
        onClose={() => setRenaming(false)}
        onSubmit={rename}
      />
      <ShareBoardDialog sharing={sharing} />
    </div>
  );
}
