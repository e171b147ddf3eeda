// The board list (/panel/whiteboard?folderId=): the folder's sub-folders and a page of its
// boards, with search, two views, the create menu, the item menus, drag and drop into folders
// and the template gallery.
import { ReadFailed } from '../api/read-failed';
import { IconChalkboard, IconFolder, IconLayoutGrid, IconList, IconPlus, IconDots } from '@tabler/icons-react';
import { Fragment, useCallback, useEffect, useState, type ReactNode } from 'react';
import { Link, useNavigate, useSearchParams } from 'react-router';
import { loggableError } from '../api/loggable-error';
import { formatFaRelative } from '../format/dates';
import { toPersianDigits } from '../format/digits';
import { ConfirmDialog } from '../kit/confirm-dialog';
import { Button } from '../kit/button';
import {
  ContextMenu,
  ContextMenuContent,
  ContextMenuItem,
  ContextMenuSeparator,
  ContextMenuSub,
  ContextMenuSubContent,
  ContextMenuSubTrigger,
  ContextMenuTrigger,
} from '../kit/context-menu';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuSub,
  DropdownMenuSubContent,
  DropdownMenuSubTrigger,
  DropdownMenuTrigger,
} from '../kit/dropdown-menu';
import { PanelListSearchField, panelListToolbarClassName } from '../kit/panel-list-search-field';
import { Skeleton } from '../kit/skeleton';
import { toast } from '../kit/toast/toaster';
import { WHITEBOARD_FOLDER_PAGE_SIZE, WHITEBOARD_PAGE_SIZE, type WhiteboardBreadcrumb, type WhiteboardFolder, type WhiteboardListItem } from './contracts';
import {
  createWhiteboard,
  createWhiteboardFolder,
  deleteWhiteboard,
  deleteWhiteboardFolder,
  getWhiteboard,
  getWhiteboardBreadcrumb,
  listWhiteboardFolders,
  listWhiteboards,
  updateWhiteboard,
  updateWhiteboardFolder,
} from './endpoints';
import { endWhiteboardDrag, HIERARCHY_CHANGED_EVENT, startWhiteboardDrag } from './hierarchy';
import { readListView, storeListView, type WhiteboardListView } from './list-view';
import { deleteLocalBoard, getLocalBoard } from './local-store';
import { whiteboardMessages as text } from './messages';
import { NameDialog } from './NameDialog';
import { TemplateGallery } from './TemplateGallery';
import { exportSavedWhiteboardSnapshot } from './sharing/snapshot';
import { ShareBoardDialog } from './sharing/ShareBoardDialog';
import { useWhiteboardSharing, type ShareRoad } from './sharing/use-whiteboard-sharing';
import { useFolderChange } from './use-folder-change';
import { useFolderDrop } from './use-folder-drop';

interface Listing {
  boards: WhiteboardListItem[];
  total: number;
  folders: WhiteboardFolder[];
  breadcrumb: WhiteboardBreadcrumb['nodes'];
  localThumbnails: Record<string, string>;
}

type Dialog =
  | { kind: 'new-folder' }
  | { kind: 'rename-board'; board: WhiteboardListItem }
  | { kind: 'delete-board'; board: WhiteboardListItem }
  | { kind: 'rename-folder'; folder: WhiteboardFolder }
  | { kind: 'delete-folder'; folder: WhiteboardFolder }
  | { kind: 'gallery' }
  | null;

const timezone = () => Intl.DateTimeFormat().resolvedOptions().timeZone;
const digits = (value: number) => toPersianDigits(value);

export default function WhiteboardListPage() {
  const [params] = useSearchParams();
  const folderId = params.get('folderId');
  const navigate = useNavigate();
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [listing, setListing] = useState<Listing | null>(null);
  const [loading, setLoading] = useState(true);
  // The last read's failure: the list it was to show is not the one on screen.
  const [failure, setFailure] = useState<{ error: unknown } | null>(null);
  const [reloads, setReloads] = useState(0);
  const [view, setView] = useState<WhiteboardListView>(readListView);
  const [dialog, setDialog] = useState<Dialog>(null);
  const [creating, setCreating] = useState(false);
  const reload = useCallback(() => setReloads((count) => count + 1), []);

  useEffect(() => setPage(1), [folderId, search]);
  useEffect(() => {
    window.addEventListener(HIERARCHY_CHANGED_EVENT, reload);
    return () => window.removeEventListener(HIERARCHY_CHANGED_EVENT, reload);
  }, [reload]);

  useEffect(() => {
    let live = true;
    setLoading(true);
    const query = { page, limit: WHITEBOARD_PAGE_SIZE, ...(folderId ? { folderId } : {}), ...(search ? { search } : {}) };
    Promise.all([
      listWhiteboards.request(query),
      search ? Promise.resolve({ items: [] }) : listWhiteboardFolders.request({ page: 1, limit: WHITEBOARD_FOLDER_PAGE_SIZE, ...(folderId ? { parentId: folderId } : {}) }),
      folderId ? getWhiteboardBreadcrumb.request(folderId) : Promise.resolve({ nodes: [] }),
    ])
      .then(async ([boards, folders, breadcrumb]) => {
        const local = await Promise.all(boards.items.map((board) => getLocalBoard(board.id).catch(() => undefined)));
        const localThumbnails = Object.fromEntries(local.flatMap((record) => (record?.thumbnailDataUrl ? [[record.id, record.thumbnailDataUrl]] : [])));
        if (live) setFailure(null);
        if (live) setListing({ boards: boards.items, total: boards.pageInfo.total, folders: folders.items, breadcrumb: breadcrumb.nodes, localThumbnails });
      })
      .catch((error: unknown) => {
        console.error('Whiteboard list failed to load:', loggableError(error));
        if (live) setFailure({ error });
      })
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [folderId, search, page, reloads]);

  const pages = Math.max(1, Math.ceil((listing?.total ?? 0) / WHITEBOARD_PAGE_SIZE));
  useEffect(() => setPage((current) => Math.min(Math.max(1, current), pages)), [pages]);

  const folderDrop = useFolderDrop(() => {
    toast.success(text.movedToFolder);
    reload();
  });

  const newBoard = async () => {
    setCreating(true);
    try {
      const board = await createWhiteboard.request({ timezone: timezone(), content: {}, folderId });
      navigate(`/panel/whiteboard/${board.id}`);
    } catch (error) {
      console.error('Whiteboard creation failed:', loggableError(error));
      toast.error(text.createFailed);
    } finally {
      setCreating(false);
    }
  };

  // The list reloads itself on the tree's change event.
  const folderOperation = useFolderChange();
  const sharing = useWhiteboardSharing();

  const renameBoard = async (board: WhiteboardListItem, title: string) => {
    try {
      const saved = await updateWhiteboard.request(board.id, { title });
      setListing((current) => current && { ...current, boards: current.boards.map((item) => (item.id === board.id ? { ...item, title: saved.title, updatedAt: saved.updatedAt } : item)) });
      toast.success(text.renamed);
    } catch (error) {
      toast.error(text.renameFailed);
      throw error;
    }
  };

  const removeBoard = async (board: WhiteboardListItem) => {
    try {
      await deleteWhiteboard.request(board.id);
      await deleteLocalBoard(board.id).catch(() => {});
      toast.success(text.boardDeleted);
      reload();
    } catch {
      toast.error(text.deleteFailed);
    }
  };

  const shareBoard = (board: WhiteboardListItem, road: ShareRoad) =>
    sharing.share(road, async () => {
      const saved = await getWhiteboard.request(board.id);
      return exportSavedWhiteboardSnapshot(saved.content, saved.title);
    });

  const boardMenu = (board: WhiteboardListItem, { Item, Separator, Sub, SubTrigger, SubContent }: MenuParts) => (
    <>
      <Sub>
        <SubTrigger disabled={sharing.busy}>{text.shareTo}</SubTrigger>
        <SubContent>
          <Item onSelect={() => shareBoard(board, 'chat')}>{text.shareToChatItem}</Item>
          <Item onSelect={() => shareBoard(board, 'mail')}>{text.shareToMailItem}</Item>
        </SubContent>
      </Sub>
      <Separator />
      <Item onSelect={() => setDialog({ kind: 'rename-board', board })}>{text.rename}</Item>
      <Item variant="destructive" onSelect={() => setDialog({ kind: 'delete-board', board })}>
        {text.delete}
      </Item>
    </>
  );
  const folderMenu = (folder: WhiteboardFolder, { Item }: MenuParts) => (
    <>
      <Item onSelect={() => setDialog({ kind: 'rename-folder', folder })}>{text.rename}</Item>
      <Item variant="destructive" onSelect={() => setDialog({ kind: 'delete-folder', folder })}>
        {text.delete}
      </Item>
    </>
  );

  const thumbnailOf = (board: WhiteboardListItem) => board.thumbnailUrl ?? listing?.localThumbnails[board.id] ?? null;
  const empty = !loading && listing !== null && listing.total === 0 && listing.folders.length === 0;

  const items: { key: string; node: (mode: WhiteboardListView) => ReactNode }[] = [
    ...(listing?.folders ?? []).map((folder) => ({
      key: `f-${folder.id}`,
      node: (mode: WhiteboardListView) => (
        <ItemFrame
          mode={mode}
          menu={(Item) => folderMenu(folder, Item)}
          menuLabel={text.actionsOf(folder.name)}
          drag={(event) => startWhiteboardDrag(event, { id: folder.id, kind: 'folder', parentId: folderId })}
          drop={folderDrop(folder.id)}
          to={`/panel/whiteboard?folderId=${encodeURIComponent(folder.id)}`}
          icon={<IconFolder className="size-5 text-amber-500" aria-hidden />}
          title={folder.name}
          time={null}
          thumbnail={null}
          testId="whiteboard-folder"
        />
      ),
    })),
    ...(listing?.boards ?? []).map((board) => ({
      key: `b-${board.id}`,
      node: (mode: WhiteboardListView) => (
        <ItemFrame
          mode={mode}
          menu={(Item) => boardMenu(board, Item)}
          menuLabel={text.actionsOf(board.title)}
          drag={(event) => startWhiteboardDrag(event, { id: board.id, kind: 'whiteboard', parentId: board.folderId })}
          drop={null}
          to={`/panel/whiteboard/${encodeURIComponent(board.id)}`}
          icon={<IconChalkboard className="size-5 text-muted-foreground" aria-hidden />}
          title={board.title}
          time={formatFaRelative(board.updatedAt)}
          thumbnail={thumbnailOf(board)}
          testId="whiteboard-board"
        />
      ),
    })),
  ];

  const first = (page - 1) * WHITEBOARD_PAGE_SIZE + 1;
  const last = Math.min(page * WHITEBOARD_PAGE_SIZE, listing?.total ?? 0);

  return (
    <div className="flex h-full min-h-0 flex-col" dir="rtl">
      <header className="flex flex-wrap items-center gap-2 border-b px-4 py-3">
        <nav aria-label={text.breadcrumb} className="flex flex-1 flex-wrap items-center gap-1 text-sm">
          <Link to="/panel/whiteboard" className="font-bold hover:underline" {...folderDrop(null)}>
            {text.root}
          </Link>
          {listing?.breadcrumb.map((node) => (
            <Fragment key={node.id}>
              <span aria-hidden>/</span>
              <Link to={`/panel/whiteboard?folderId=${encodeURIComponent(node.id)}`} className="hover:underline">
                {node.name}
              </Link>
            </Fragment>
          ))}
        </nav>
        <Button variant={view === 'table' ? 'secondary' : 'ghost'} size="icon" aria-label={text.tableView} aria-pressed={view === 'table'} onClick={() => (setView('table'), storeListView('table'))}>
          <IconList />
        </Button>
        <Button variant={view === 'grid' ? 'secondary' : 'ghost'} size="icon" aria-label={text.gridView} aria-pressed={view === 'grid'} onClick={() => (setView('grid'), storeListView('grid'))}>
          <IconLayoutGrid />
        </Button>
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button loading={creating}>
              <IconPlus /> {text.createMenu}
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end">
            <DropdownMenuItem onSelect={() => setDialog({ kind: 'new-folder' })}>{text.newFolder}</DropdownMenuItem>
            <DropdownMenuItem onSelect={() => void newBoard()}>{text.newBoard}</DropdownMenuItem>
            <DropdownMenuItem onSelect={() => setDialog({ kind: 'gallery' })}>{text.fromTemplate}</DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      </header>
      <div className={panelListToolbarClassName}>
        <PanelListSearchField value={search} onDebouncedChange={setSearch} placeholder={text.searchPlaceholder} />
      </div>
      <div className="min-h-0 flex-1 overflow-auto p-4" onDragEnd={endWhiteboardDrag}>
        {loading && (!listing || failure) ? (
          <Placeholders view={view} />
        ) : failure ? (
          <ReadFailed read={{ isError: true, data: undefined, error: failure.error, refetch: reload }} title={text.listLoadFailed} className="w-auto" />
        ) : empty ? (
          <div className="flex flex-col items-center gap-3 py-16 text-muted-foreground">
            <p>{search ? text.noSearchResult : text.noBoards}</p>
            {!search && (
              <Button onClick={() => void newBoard()} loading={creating}>
                {text.newBoard}
              </Button>
            )}
          </div>
        ) : view === 'table' ? (
          <table className="w-full text-sm">
            <thead className="text-muted-foreground">
              <tr>
                <th className="p-2 text-start font-normal">{text.columnTitle}</th>
                <th className="p-2 text-start font-normal">{text.columnUpdated}</th>
                <th className="w-10" />
              </tr>
            </thead>
            <tbody>{items.map((item) => <Fragment key={item.key}>{item.node('table')}</Fragment>)}</tbody>
          </table>
        ) : (
          <ul className="grid grid-cols-[repeat(auto-fill,minmax(12rem,1fr))] gap-4">{items.map((item) => <Fragment key={item.key}>{item.node('grid')}</Fragment>)}</ul>
        )}
        {!loading && !failure && listing && listing.total > WHITEBOARD_PAGE_SIZE && (
          <div className="flex items-center justify-between gap-2 pt-4 text-sm text-muted-foreground">
            <span>{text.range(digits(first), digits(last), digits(listing.total))}</span>
            <span>{text.pageOf(digits(page), digits(pages))}</span>
            <div className="flex gap-2">
              <Button variant="outline" size="sm" disabled={page <= 1} onClick={() => setPage(page - 1)}>
                {text.previousPage}
              </Button>
              <Button variant="outline" size="sm" disabled={page >= pages} onClick={() => setPage(page + 1)}>
                {text.nextPage}
              </Button>
            </div>
          </div>
        )}
      </div>

      <NameDialog
        open={dialog?.kind === 'new-folder'}
        title={text.newFolder}
        placeholder={text.folderNamePlaceholder}
        initial=""
        confirmLabel={text.create}
        onClose={() => setDialog(null)}
        onSubmit={(name) => folderOperation(() => createWhiteboardFolder.request({ name, parentId: folderId }), text.folderCreated)}
      />
      <NameDialog
        open={dialog?.kind === 'rename-folder'}
        title={text.renameFolderTitle}
        placeholder={text.folderNamePlaceholder}
        initial={dialog?.kind === 'rename-folder' ? dialog.folder.name : ''}
        confirmLabel={text.save}
        onClose={() => setDialog(null)}
        onSubmit={(name) => (dialog?.kind === 'rename-folder' ? folderOperation(() => updateWhiteboardFolder.request(dialog.folder.id, { name }), text.folderRenamed) : Promise.resolve())}
      />
      <NameDialog
        open={dialog?.kind === 'rename-board'}
        title={text.renameBoardTitle}
        placeholder={text.renameBoardField}
        initial={dialog?.kind === 'rename-board' ? dialog.board.title : ''}
        confirmLabel={text.save}
        onClose={() => setDialog(null)}
        onSubmit={(title) => (dialog?.kind === 'rename-board' ? renameBoard(dialog.board, title) : Promise.resolve())}
      />
      <ConfirmDialog
        open={dialog?.kind === 'delete-board'}
        title={text.deleteBoardTitle}
        description={dialog?.kind === 'delete-board' ? text.deleteBoardText(dialog.board.title) : ''}
        confirmLabel={text.delete}
        cancelLabel={text.cancel}
        onClose={() => setDialog(null)}
        onConfirm={() => {
          if (dialog?.kind !== 'delete-board') return;
          setDialog(null);
          void removeBoard(dialog.board);
        }}
      />
      <ConfirmDialog
        open={dialog?.kind === 'delete-folder'}
        title={text.deleteFolderTitle}
        description={dialog?.kind === 'delete-folder' ? text.deleteFolderText(dialog.folder.name) : ''}
        confirmLabel={text.deleteFolderConfirm}
        cancelLabel={text.cancel}
        onClose={() => setDialog(null)}
        onConfirm={() => {
          if (dialog?.kind !== 'delete-folder') return;
          const id = dialog.folder.id;
          setDialog(null);
          void folderOperation(() => deleteWhiteboardFolder.request(id), text.folderDeleted).catch(() => {});
        }}
      />
      <TemplateGallery open={dialog?.kind === 'gallery'} onClose={() => setDialog(null)} />
      <ShareBoardDialog sharing={sharing} />
    </div>
  );
}

// The same menu is shown from the row's button and by a right click.
const DROPDOWN_PARTS = { Item: DropdownMenuItem, Separator: DropdownMenuSeparator, Sub: DropdownMenuSub, SubTrigger: DropdownMenuSubTrigger, SubContent: DropdownMenuSubContent };
const CONTEXT_PARTS = { Item: ContextMenuItem, Separator: ContextMenuSeparator, Sub: ContextMenuSub, SubTrigger: ContextMenuSubTrigger, SubContent: ContextMenuSubContent };
type MenuParts = typeof DROPDOWN_PARTS | typeof CONTEXT_PARTS;

interface ItemFrameProps {
  mode: WhiteboardListView;
  menu: (parts: MenuParts) => ReactNode;
  menuLabel: string;
  drag: (event: React.DragEvent) => void;
  drop: ReturnType<ReturnType<typeof useFolderDrop>> | null;
  to: string;
  icon: ReactNode;
  title: string;
  time: string | null;
  thumbnail: string | null;
  testId: string;
}

function ItemFrame({ mode, menu, menuLabel, drag, drop, to, icon, title, time, thumbnail, testId }: ItemFrameProps) {
  const actions = (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <Button variant="ghost" size="icon" aria-label={menuLabel}>
          <IconDots />
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">{menu(DROPDOWN_PARTS)}</DropdownMenuContent>
    </DropdownMenu>
  );
  const common = { draggable: true, onDragStart: drag, 'data-testid': testId, ...(drop ?? {}) };
  return (
    <ContextMenu>
      <ContextMenuTrigger asChild>
        {mode === 'table' ? (
          <tr className="border-t hover:bg-muted/50" {...common}>
            <td className="p-2">
              <Link to={to} className="flex items-center gap-2" draggable={false}>
                {icon}
                <span>{title}</span>
              </Link>
            </td>
            <td className="p-2 text-muted-foreground">{time}</td>
            <td className="p-1">{actions}</td>
          </tr>
        ) : (
          <li className="flex flex-col overflow-hidden rounded-lg border" {...common}>
            <Link to={to} className="flex aspect-[4/3] items-center justify-center bg-muted" draggable={false}>
              {thumbnail ? <img src={thumbnail} alt="" className="size-full object-contain" /> : icon}
            </Link>
            <div className="flex items-center gap-2 p-2">
              <div className="min-w-0 flex-1">
                <p className="truncate text-sm">{title}</p>
                {time && <p className="text-xs text-muted-foreground">{time}</p>}
              </div>
              {actions}
            </div>
          </li>
        )}
      </ContextMenuTrigger>
      <ContextMenuContent>{menu(CONTEXT_PARTS)}</ContextMenuContent>
    </ContextMenu>
  );
}

function Placeholders({ view }: { view: WhiteboardListView }) {
  const count = view === 'table' ? 8 : 10;
  return (
    <div role="status" className={view === 'table' ? 'flex flex-col gap-2' : 'grid grid-cols-[repeat(auto-fill,minmax(12rem,1fr))] gap-4'}>
      {Array.from({ length: count }, (_, index) => (
        <Skeleton key={index} className={view === 'table' ? 'h-10 w-full' : 'aspect-[4/3] w-full'} />
      ))}
    </div>
  );
}
