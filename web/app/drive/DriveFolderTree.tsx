// The drive's folders as a lazily loaded tree. Children come from the listing query cache and are
// reloaded whenever a drive listing updates, so created, renamed, moved and deleted folders show.
import { ReadFailed } from '../api/read-failed';
import { asyncDataLoaderFeature, hotkeysCoreFeature, selectionFeature, type ItemInstance } from '@headless-tree/core';
import { useTree } from '@headless-tree/react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useRef, useState, type DragEvent, type ReactNode } from 'react';
import { Link } from 'react-router';
import { ChevronDownIcon, ChevronLeftIcon, FolderIcon, FolderOpenIcon } from 'lucide-react';
import { cn } from '../kit/cn';
import { ContextMenu, ContextMenuContent, ContextMenuTrigger } from '../kit/context-menu';
import { Skeleton } from '../kit/skeleton';
import { acceptsDriveDrag, DROP_TARGET_ATTRIBUTE, DRAG_END_EVENT, markDropTarget, unmarkDropTarget } from './drag';
import { listDriveNodes, readDriveBreadcrumb } from './endpoints';
import { LISTING_PREFIX } from './invalidate';
import { driveMessages as text } from './messages';

export const TREE_ROOT_ID = '__drive_tree_root__';
export const MY_FILES_ID = 'my-files';
const CHILDREN_FRESH_MS = 30_000;
const TREE_INDENT = 16;

interface FolderItem {
  name: string;
  folderId: string | null;
}

export interface FolderRow {
  id: string;
  folderId: string | null;
  name: string;
  isRoot: boolean;
  expand: () => void;
  updateName: (name: string) => void;
}

export interface DriveFolderTreeProps {
  selectedFolderId: string | null;
  onSelect: (folderId: string | null) => void;
  includeRoot?: boolean;
  linkFor?: (folderId: string | null) => string;
  rowActions?: (row: FolderRow) => ReactNode;
  rowContextMenu?: (row: FolderRow) => ReactNode;
  onDropOnFolder?: (event: DragEvent<HTMLElement>, folderId: string | null) => void;
  disabled?: boolean;
}

function useFolderChildren(includeRoot: boolean) {
  const client = useQueryClient();
  const names = useRef(new Map<string, string>([[MY_FILES_ID, text.mySpace]]));
  // The folders whose children could not be read, with why: shown, never taken for no children.
  const [failures, setFailures] = useState<ReadonlyMap<string, unknown>>(new Map());
  const loader = useMemo(
    () => ({
      getItem: (id: string): FolderItem => (id === MY_FILES_ID ? { name: text.mySpace, folderId: null } : { name: names.current.get(id) ?? text.loadingRow, folderId: id }),
      getChildrenWithData: async (id: string) => {
        if (id === TREE_ROOT_ID && includeRoot) return [{ id: MY_FILES_ID, data: { name: text.mySpace, folderId: null } }];
        const parentId = id === TREE_ROOT_ID || id === MY_FILES_ID ? undefined : id;
        try {
          const page = await client.fetchQuery({
            ...listDriveNodes.queryOptions({ page: 1, limit: 100, ...(parentId ? { parentId } : {}) }),
            staleTime: CHILDREN_FRESH_MS,
          });
          return page.items
            .filter((node) => node.kind === 'folder')
            .map((node) => {
              names.current.set(node.id, node.name);
              return { id: node.id, data: { name: node.name, folderId: node.id } };
            });
        } catch (error) {
          setFailures((current) => new Map(current).set(id, error));
          return [];
        }
      },
    }),
    [client, includeRoot],
  );
  return { loader, names, failures, setFailures };
}

function TreeRow({
  item,
  props,
  selected,
  row,
  linkFor,
  onDropOnFolder,
  actions,
  contextMenu,
}: {
  item: ItemInstance<FolderItem>;
  props: DriveFolderTreeProps;
  selected: boolean;
  row: FolderRow;
  linkFor?: (folderId: string | null) => string;
  onDropOnFolder?: DriveFolderTreeProps['onDropOnFolder'];
  actions?: ReactNode;
  contextMenu?: ReactNode;
}) {
  const level = item.getItemMeta().level;
  const expanded = item.isExpanded();
  const Chevron = expanded ? ChevronDownIcon : ChevronLeftIcon;
  const Icon = expanded ? FolderOpenIcon : FolderIcon;
  const { onClick, ...itemProps } = item.getProps() as Record<string, unknown> & { onClick?: (event: unknown) => void };
  const content = (
    <>
      <span
        className="flex size-4 items-center justify-center"
        onClick={(event) => {
          event.preventDefault();
          event.stopPropagation();
          if (expanded) item.collapse();
          else item.expand();
        }}
        aria-hidden="true"
      >
        <Chevron className="size-3.5" />
      </span>
      <Icon className="size-4 shrink-0 text-blue-500" aria-hidden="true" />
      <span className="truncate">{item.getItemName()}</span>
    </>
  );
  const drop = onDropOnFolder
    ? {
        [DROP_TARGET_ATTRIBUTE]: '',
        onDragEnter: (event: DragEvent<HTMLElement>) => {
          if (!acceptsDriveDrag(event.nativeEvent)) return;
          event.preventDefault();
          markDropTarget(event.currentTarget);
        },
        onDragOver: (event: DragEvent<HTMLElement>) => {
          if (!acceptsDriveDrag(event.nativeEvent)) return;
          event.preventDefault();
          event.dataTransfer.dropEffect = 'move';
          markDropTarget(event.currentTarget);
        },
        onDragLeave: (event: DragEvent<HTMLElement>) => {
          if (!event.currentTarget.contains(event.relatedTarget as Node | null)) unmarkDropTarget(event.currentTarget);
        },
        onDrop: (event: DragEvent<HTMLElement>) => {
          unmarkDropTarget(event.currentTarget);
          onDropOnFolder(event, row.folderId);
        },
      }
    : {};
  const className = cn(
    'flex w-full items-center gap-1.5 rounded-md py-1.5 pe-2 text-sm hover:bg-accent',
    selected && 'bg-accent font-medium',
    props.disabled && 'pointer-events-none opacity-60',
  );
  const style = { paddingInlineStart: `calc(${level} * var(--tree-indent) + var(--tree-padding, 4px))` };
  const select = (event: { preventDefault(): void }) => {
    if (props.disabled) return event.preventDefault();
    onClick?.(event);
  };
  const element = linkFor ? (
    <Link to={linkFor(row.folderId)} {...itemProps} onClick={select} className={className} style={style} data-slot="tree-item" {...drop}>
      {content}
    </Link>
  ) : (
    <button type="button" {...itemProps} onClick={select} className={className} style={style} data-slot="tree-item" {...drop}>
      {content}
    </button>
  );
  const withMenu = contextMenu ? (
    <ContextMenu>
      <ContextMenuTrigger asChild>{element}</ContextMenuTrigger>
      <ContextMenuContent>{contextMenu}</ContextMenuContent>
    </ContextMenu>
  ) : (
    element
  );
  return (
    <div className="group relative" data-slot="tree-item-label">
      {withMenu}
      {actions && <div className="absolute end-1 top-1/2 flex -translate-y-1/2 gap-0.5 opacity-100 md:opacity-0 md:group-hover:opacity-100">{actions}</div>}
    </div>
  );
}

export function DriveFolderTree(props: DriveFolderTreeProps) {
  const { selectedFolderId, onSelect, includeRoot = false, linkFor, rowActions, rowContextMenu, onDropOnFolder, disabled = false } = props;
  const client = useQueryClient();
  const { loader, names, failures, setFailures } = useFolderChildren(includeRoot);
  const [userExpanded, setUserExpanded] = useState<string[]>([]);
  const [, setRenamed] = useState(0);
  const [topLoaded, setTopLoaded] = useState(false);
  const topId = includeRoot ? MY_FILES_ID : TREE_ROOT_ID;
  const breadcrumb = useQuery({ ...readDriveBreadcrumb.queryOptions(selectedFolderId), staleTime: CHILDREN_FRESH_MS });
  const ancestors = useMemo(() => (selectedFolderId ? (breadcrumb.data?.nodes ?? []).slice(0, -1).map((node) => node.id) : []), [breadcrumb.data, selectedFolderId]);
  const expandedItems = useMemo(() => [...new Set([...(includeRoot ? [MY_FILES_ID] : []), ...userExpanded, ...ancestors])], [includeRoot, userExpanded, ancestors]);

  const tree = useTree<FolderItem>({
    rootItemId: TREE_ROOT_ID,
    getItemName: (item) => item.getItemData()?.name ?? text.loadingRow,
    isItemFolder: () => true,
    dataLoader: loader,
    createLoadingItemData: () => ({ name: text.loadingRow, folderId: null }),
    indent: TREE_INDENT,
    state: { expandedItems },
    setExpandedItems: (updater) => setUserExpanded((typeof updater === 'function' ? updater(expandedItems) : updater).filter((id) => id !== MY_FILES_ID || !includeRoot)),
    onPrimaryAction: (item) => {
      if (!disabled) onSelect(item.getItemData()?.folderId ?? null);
    },
    onLoadedChildren: (id) => {
      if (id === topId) setTopLoaded(true);
    },
    features: [asyncDataLoaderFeature, selectionFeature, hotkeysCoreFeature],
  });

  const expandedRef = useRef(expandedItems);
  expandedRef.current = expandedItems;
  useEffect(
    () =>
      client.getQueryCache().subscribe((event) => {
        if (event.type !== 'updated' || event.action.type !== 'success') return;
        if (event.query.queryKey[0] !== LISTING_PREFIX[0]) return;
        for (const id of [TREE_ROOT_ID, ...(includeRoot ? [MY_FILES_ID] : []), ...expandedRef.current]) void tree.getItemInstance(id)?.invalidateChildrenIds(true);
      }),
    [client, includeRoot, tree],
  );

  useEffect(() => {
    const unmark = () => document.querySelectorAll<HTMLElement>(`[data-slot="tree"] [${DROP_TARGET_ATTRIBUTE}]`).forEach(unmarkDropTarget);
    window.addEventListener(DRAG_END_EVENT, unmark);
    return () => window.removeEventListener(DRAG_END_EVENT, unmark);
  }, []);

  const items = tree.getItems();
  const retryFailed = () => {
    const failed = [...failures.keys()];
    setFailures(new Map());
    for (const id of failed) void tree.getItemInstance(id)?.invalidateChildrenIds(true);
  };
  const failedNotice = failures.size > 0 && (
    <ReadFailed read={{ isError: true, data: undefined, error: [...failures.values()][0], refetch: retryFailed }} title={text.treeFailed} className="w-auto" />
  );
  if (!topLoaded) {
    return (
      <div className="flex flex-col gap-2 p-2" aria-busy="true">
        {Array.from({ length: 4 }, (_, index) => (
          <Skeleton key={index} className="h-7" />
        ))}
      </div>
    );
  }

  const treeView = (
    <div {...tree.getContainerProps(text.treeLabel)} data-slot="tree" style={{ '--tree-indent': `${TREE_INDENT}px` } as React.CSSProperties} className="flex flex-col gap-0.5">
      {items.map((item) => {
        const data = item.getItemData();
        const id = item.getId();
        const folderId = data?.folderId ?? null;
        const isRoot = id === MY_FILES_ID;
        const selected = isRoot ? selectedFolderId === null : folderId !== null && folderId === selectedFolderId;
        const row: FolderRow = {
          id,
          folderId,
          name: item.getItemName(),
          isRoot,
          expand: () => setUserExpanded((current) => (current.includes(id) ? current : [...current, id])),
          updateName: (name) => {
            names.current.set(id, name);
            item.updateCachedData({ name, folderId });
            setRenamed((value) => value + 1);
          },
        };
        return (
          <TreeRow
            key={id}
            item={item}
            props={props}
            selected={selected}
            row={row}
            linkFor={linkFor}
            onDropOnFolder={onDropOnFolder}
            actions={rowActions?.(row)}
            contextMenu={rowContextMenu?.(row)}
          />
        );
      })}
    </div>
  );
  return (
    <>
      {treeView}
      {failedNotice}
    </>
  );
}
