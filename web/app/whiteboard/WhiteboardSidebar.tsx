// The whiteboard side panel: the folder tree under "بوم‌های من", loaded folder by folder,
// with its folder actions and drops that move boards and folders.
import { failedRead, ReadFailed } from '../api/read-failed';
import { IconChevronLeft, IconChevronDown, IconDots, IconFolder, IconFolderOpen, IconFolderPlus } from '@tabler/icons-react';
import { useQuery } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { Link, useLocation, useMatch, useNavigate, useSearchParams } from 'react-router';
import { ConfirmDialog } from '../kit/confirm-dialog';
import { Button } from '../kit/button';
import { cn } from '../kit/cn';
import { ContextMenu, ContextMenuContent, ContextMenuItem, ContextMenuTrigger } from '../kit/context-menu';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../kit/dropdown-menu';
import { Skeleton } from '../kit/skeleton';
import { toast } from '../kit/toast/toaster';
import { AreaSidebarFrame } from '../shell/AreaSidebarFrame';
import { WHITEBOARD_FOLDER_PAGE_SIZE, type WhiteboardFolder } from './contracts';
import { createWhiteboardFolder, deleteWhiteboardFolder, getWhiteboard, getWhiteboardBreadcrumb, listWhiteboardFolders, updateWhiteboardFolder } from './endpoints';
import { endWhiteboardDrag, startWhiteboardDrag } from './hierarchy';
import { whiteboardMessages as text } from './messages';
import { NameDialog } from './NameDialog';
import { useFolderChange } from './use-folder-change';
import { useFolderDrop } from './use-folder-drop';

const folderListParams = (parentId: string | null) => ({ page: 1, limit: WHITEBOARD_FOLDER_PAGE_SIZE, ...(parentId ? { parentId } : {}) });
const useChildren = (parentId: string | null, enabled: boolean) =>
  useQuery({ ...listWhiteboardFolders.queryOptions(folderListParams(parentId)), staleTime: 30_000, enabled });

type Action = { kind: 'create'; parentId: string | null } | { kind: 'rename'; folder: WhiteboardFolder } | { kind: 'delete'; folder: WhiteboardFolder } | null;

function useSelectedFolder(): string | null {
  const [params] = useSearchParams();
  const editor = useMatch('/panel/whiteboard/:boardId');
  const board = useQuery({ ...getWhiteboard.queryOptions(editor?.params.boardId ?? null), staleTime: 60_000 });
  return editor ? (board.data?.folderId ?? null) : params.get('folderId');
}

interface TreeContext {
  expanded: ReadonlySet<string>;
  selected: string | null;
  toggle(id: string): void;
  drop: ReturnType<typeof useFolderDrop>;
  rowActions(folder: WhiteboardFolder, Item: typeof DropdownMenuItem | typeof ContextMenuItem): React.ReactNode;
}

function Branch({ parentId, level, tree }: { parentId: string | null; level: number; tree: TreeContext }) {
  const { expanded, selected, toggle, drop, rowActions } = tree;
  const children = useChildren(parentId, true);
  if (children.isPending) return <p className="ps-8 text-xs text-muted-foreground">…</p>;
  const failed = failedRead(children);
  if (failed) return <ReadFailed read={failed} title={text.foldersFailed} />;
  return (
    <ul role="group">
      {(children.data?.items ?? []).map((folder) => {
        const open = expanded.has(folder.id);
        return (
          <li key={folder.id} role="treeitem" aria-expanded={open} aria-selected={selected === folder.id}>
            <ContextMenu>
              <ContextMenuTrigger asChild>
                <div
                  draggable
                  onDragStart={(event) => startWhiteboardDrag(event, { id: folder.id, kind: 'folder', parentId: folder.parentId })}
                  onDragEnd={endWhiteboardDrag}
                  className={cn('group flex items-center gap-1 rounded-md pe-1 text-sm hover:bg-muted', selected === folder.id && 'bg-muted font-medium')}
                  style={{ paddingInlineStart: `${level * 16}px` }}
                  {...drop(folder.id)}
                >
                  <button type="button" aria-label={folder.name} className="p-1" onClick={() => toggle(folder.id)} data-testid="tree-toggle">
                    {open ? <IconChevronDown className="size-4" /> : <IconChevronLeft className="size-4" />}
                  </button>
                  <Link to={`/panel/whiteboard?folderId=${encodeURIComponent(folder.id)}`} className="flex min-w-0 flex-1 items-center gap-2 py-1.5" draggable={false}>
                    {open ? <IconFolderOpen className="size-4 shrink-0" /> : <IconFolder className="size-4 shrink-0" />}
                    <span className="truncate">{folder.name}</span>
                  </Link>
                  <DropdownMenu>
                    <DropdownMenuTrigger asChild>
                      <Button variant="ghost" size="icon" className="size-7 opacity-60 group-hover:opacity-100" aria-label={text.actionsOf(folder.name)}>
                        <IconDots className="size-4" />
                      </Button>
                    </DropdownMenuTrigger>
                    <DropdownMenuContent align="end">{rowActions(folder, DropdownMenuItem)}</DropdownMenuContent>
                  </DropdownMenu>
                </div>
              </ContextMenuTrigger>
              <ContextMenuContent>{rowActions(folder, ContextMenuItem)}</ContextMenuContent>
            </ContextMenu>
            {open && <Branch parentId={folder.id} level={level + 1} tree={tree} />}
          </li>
        );
      })}
    </ul>
  );
}

export default function WhiteboardSidebar() {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const selected = useSelectedFolder();
  const [expanded, setExpanded] = useState<Set<string>>(new Set());
  const [action, setAction] = useState<Action>(null);
  const breadcrumb = useQuery({ ...getWhiteboardBreadcrumb.queryOptions(selected), staleTime: 30_000 });
  // Placeholders only until the first read ends: a read again after a failure is pending once more,
  // and taking the tree away then would mount it anew, and a new mount reads again at once.
  const top = useChildren(null, true);

  useEffect(() => {
    const ancestors = breadcrumb.data?.nodes.slice(0, -1).map((node) => node.id) ?? [];
    if (ancestors.length) setExpanded((current) => new Set([...current, ...ancestors]));
  }, [breadcrumb.data]);

  const toggle = (id: string) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  const drop = useFolderDrop((target) => toast.success(target === null ? text.movedToRoot : text.movedToFolder), { broadcast: true });
  const run = useFolderChange();

  const rowActions = (folder: WhiteboardFolder, Item: typeof DropdownMenuItem | typeof ContextMenuItem) => (
    <>
      <Item onSelect={() => setAction({ kind: 'create', parentId: folder.id })}>{text.newFolder}</Item>
      <Item onSelect={() => setAction({ kind: 'rename', folder })}>{text.rename}</Item>
      <Item variant="destructive" onSelect={() => setAction({ kind: 'delete', folder })}>
        {text.delete}
      </Item>
    </>
  );

  const tree: TreeContext = { expanded, selected, toggle, drop, rowActions };

  return (
    <AreaSidebarFrame
      stickyHeader={
        <div className="flex items-center justify-between px-4 py-3">
          <h2 className="font-bold">{text.root}</h2>
          <Button variant="ghost" size="icon" aria-label={text.newFolder} onClick={() => setAction({ kind: 'create', parentId: null })}>
            <IconFolderPlus />
          </Button>
        </div>
      }
    >
      {top.isPending && !top.isFetched ? (
        <div role="status" className="flex flex-col gap-2 p-3">
          {Array.from({ length: 4 }, (_, index) => (
            <Skeleton key={index} className="h-7 w-full" />
          ))}
        </div>
      ) : (
        <ul role="tree" aria-label={text.folderTree} className="p-2" onDragEnd={endWhiteboardDrag}>
          <li role="treeitem" aria-expanded aria-selected={selected === null && pathname === '/panel/whiteboard'}>
            <Link
              to="/panel/whiteboard"
              className={cn('flex items-center gap-2 rounded-md px-2 py-1.5 text-sm hover:bg-muted', selected === null && 'bg-muted font-medium')}
              draggable={false}
              {...drop(null)}
            >
              <IconFolderOpen className="size-4" />
              {text.root}
            </Link>
            <Branch parentId={null} level={1} tree={tree} />
          </li>
        </ul>
      )}
      <NameDialog
        open={action?.kind === 'create'}
        title={text.newFolder}
        placeholder={text.folderNamePlaceholder}
        initial=""
        confirmLabel={text.create}
        onClose={() => setAction(null)}
        onSubmit={async (name) => {
          if (action?.kind !== 'create') return;
          const parentId = action.parentId;
          await run(() => createWhiteboardFolder.request({ name, parentId }), text.folderCreated);
          if (parentId) setExpanded((current) => new Set([...current, parentId]));
        }}
      />
      <NameDialog
        open={action?.kind === 'rename'}
        title={text.renameFolderTitle}
        placeholder={text.folderNamePlaceholder}
        initial={action?.kind === 'rename' ? action.folder.name : ''}
        confirmLabel={text.save}
        onClose={() => setAction(null)}
        onSubmit={(name) => (action?.kind === 'rename' ? run(() => updateWhiteboardFolder.request(action.folder.id, { name }), text.folderRenamed) : Promise.resolve())}
      />
      <ConfirmDialog
        open={action?.kind === 'delete'}
        title={text.deleteFolderTitle}
        description={action?.kind === 'delete' ? text.deleteFolderText(action.folder.name) : ''}
        confirmLabel={text.deleteFolderConfirm}
        cancelLabel={text.cancel}
        onClose={() => setAction(null)}
        onConfirm={() => {
          if (action?.kind !== 'delete') return;
          const id = action.folder.id;
          setAction(null);
          run(() => deleteWhiteboardFolder.request(id), text.folderDeleted).then(
            () => navigate('/panel/whiteboard'),
            () => {},
          );
        }}
      />
    </AreaSidebarFrame>
  );
}
