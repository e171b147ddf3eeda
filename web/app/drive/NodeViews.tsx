// The listing as table rows or grid tiles. Folders and PDFs open; files drag; folders take drops.
import { useQueryClient } from '@tanstack/react-query';
import { useState, type DragEvent, type ReactNode } from 'react';
import { MoreVerticalIcon } from 'lucide-react';
import { Button } from '../kit/button';
import { cn } from '../kit/cn';
import { ContextMenu, ContextMenuContent, ContextMenuTrigger } from '../kit/context-menu';
import { DropdownMenu, DropdownMenuContent, DropdownMenuTrigger } from '../kit/dropdown-menu';
import { FileSizeText } from '../kit/file-size-text';
import { Skeleton } from '../kit/skeleton';
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from '../kit/table';
import { formatFaRelative } from '../format/dates';
import type { DriveNode } from './contracts';
import { accentOf, categoryEntry, categoryOf, tileBorder } from './categories';
import { acceptsDriveDrag, DROP_TARGET_ATTRIBUTE, endFileDrag, markDropTarget, startFileDrag, unmarkDropTarget } from './drag';
import { handleFolderDrop } from './move-file';
import { driveMessages as text } from './messages';
import { NodeIcon } from './NodeIcon';
import { NodeMenuEntries, type NodeActions } from './NodeMenu';

export type ViewMode = 'table' | 'grid';

export interface NodeViewProps {
  nodes: DriveNode[];
  actions: NodeActions;
  onOpen: (node: DriveNode) => void;
  onPreviewImage: (node: DriveNode) => void;
}

const opens = (node: DriveNode) => node.kind === 'folder' || categoryOf(node) === 'pdf';
const typeLabel = (node: DriveNode) => (node.kind === 'folder' ? text.folderType : categoryEntry(categoryOf(node)).label);
const changedAt = (node: DriveNode) => (node.updatedAt ? formatFaRelative(node.updatedAt) || text.noValue : text.noValue);
const sizeOf = (node: DriveNode) => (node.kind === 'folder' ? <span>{text.noValue}</span> : <FileSizeText bytes={node.sizeBytes} />);

function useDragAndDrop(node: DriveNode) {
  const client = useQueryClient();
  if (node.kind === 'file') {
    return {
      draggable: true,
      onDragStart: (event: DragEvent) => startFileDrag(event.nativeEvent, node),
      onDragEnd: () => endFileDrag(),
    };
  }
  const accept = (event: DragEvent<HTMLElement>) => {
    if (!acceptsDriveDrag(event.nativeEvent)) return;
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'move';
    markDropTarget(event.currentTarget);
  };
  return {
    [DROP_TARGET_ATTRIBUTE]: '',
    onDragEnter: accept,
    onDragOver: accept,
    onDragLeave: (event: DragEvent<HTMLElement>) => {
      if (!event.currentTarget.contains(event.relatedTarget as Node | null)) unmarkDropTarget(event.currentTarget);
    },
    onDrop: (event: DragEvent<HTMLElement>) => {
      unmarkDropTarget(event.currentTarget);
      handleFolderDrop(event.nativeEvent, node.id, client);
    },
  };
}

function Thumbnail({ node, onPreview, className }: { node: DriveNode; onPreview: (node: DriveNode) => void; className: string }) {
  if (categoryOf(node) === 'image' && node.previewUrl) {
    return (
      <button type="button" className={cn('shrink-0 overflow-hidden rounded', className)} onClick={(event) => (event.stopPropagation(), onPreview(node))}>
        <img src={node.previewUrl} alt="" className="size-full object-cover" loading="lazy" />
      </button>
    );
  }
  return <NodeIcon node={node} className={cn('shrink-0', className)} />;
}

function OpenTarget({ node, onOpen, className, children }: { node: DriveNode; onOpen: (node: DriveNode) => void; className?: string; children: ReactNode }) {
  if (!opens(node)) return <div className={className}>{children}</div>;
  return (
    <div
      role="button"
      tabIndex={0}
      aria-label={text.open(node.name)}
      className={cn('cursor-pointer', className)}
      onClick={() => onOpen(node)}
      onKeyDown={(event) => {
        if (event.key !== 'Enter' && event.key !== ' ') return;
        event.preventDefault();
        onOpen(node);
      }}
    >
      {children}
    </div>
  );
}

function MenuButton({ node, actions, className, onOpenChange }: { node: DriveNode; actions: NodeActions; className?: string; onOpenChange?: (open: boolean) => void }) {
  return (
    <DropdownMenu onOpenChange={onOpenChange}>
      <DropdownMenuTrigger asChild>
        <Button variant="ghost" size="icon-sm" aria-label={text.actions(node.name)} className={className}>
          <MoreVerticalIcon aria-hidden="true" />
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <NodeMenuEntries menu="dropdown" node={node} actions={actions} />
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

function WithContextMenu({ node, actions, children }: { node: DriveNode; actions: NodeActions; children: ReactNode }) {
  return (
    <ContextMenu>
      <ContextMenuTrigger asChild>{children}</ContextMenuTrigger>
      <ContextMenuContent>
        <NodeMenuEntries menu="context" node={node} actions={actions} />
      </ContextMenuContent>
    </ContextMenu>
  );
}

function TableNodeRow({ node, actions, onOpen, onPreviewImage }: { node: DriveNode } & Omit<NodeViewProps, 'nodes'>) {
  const dnd = useDragAndDrop(node);
  return (
    <WithContextMenu node={node} actions={actions}>
      <TableRow data-node-id={node.id} {...dnd}>
        <TableCell>
          <OpenTarget node={node} onOpen={onOpen} className="flex min-w-0 items-center gap-2">
            <Thumbnail node={node} onPreview={onPreviewImage} className="size-8" />
            <span className="truncate">{node.name}</span>
          </OpenTarget>
        </TableCell>
        <TableCell className="text-muted-foreground">{typeLabel(node)}</TableCell>
        <TableCell>{sizeOf(node)}</TableCell>
        <TableCell className="text-muted-foreground">{changedAt(node)}</TableCell>
        <TableCell className="w-10">
          <MenuButton node={node} actions={actions} />
        </TableCell>
      </TableRow>
    </WithContextMenu>
  );
}

export function DriveGridNodeMenuBar({ node, actions }: { node: DriveNode; actions: NodeActions }) {
  const [open, setOpen] = useState(false);
  return (
    <MenuButton
      node={node}
      actions={actions}
      onOpenChange={setOpen}
      className={cn('absolute end-1 top-1 bg-background/80 opacity-0 group-hover:opacity-100 focus-visible:opacity-100', open && 'opacity-100')}
    />
  );
}

function GridNodeTile({ node, actions, onOpen, onPreviewImage }: { node: DriveNode } & Omit<NodeViewProps, 'nodes'>) {
  const dnd = useDragAndDrop(node);
  return (
    <WithContextMenu node={node} actions={actions}>
      <div data-node-id={node.id} className="group relative rounded-lg border p-2" style={{ borderColor: tileBorder(accentOf(node)) }} {...dnd}>
        <OpenTarget node={node} onOpen={onOpen} className="flex flex-col gap-2">
          <div className="flex aspect-square items-center justify-center rounded bg-muted/40">
            <Thumbnail node={node} onPreview={onPreviewImage} className="size-12 data-[img]:size-full" />
          </div>
          <span className="line-clamp-2 text-sm break-all">{node.name}</span>
          <span className="text-xs text-muted-foreground">
            {typeLabel(node)} · {node.kind === 'folder' ? text.noValue : <FileSizeText bytes={node.sizeBytes} />} · {changedAt(node)}
          </span>
        </OpenTarget>
        <DriveGridNodeMenuBar node={node} actions={actions} />
      </div>
    </WithContextMenu>
  );
}

export function NodeTable(props: NodeViewProps) {
  return (
    <Table>
      <TableHeader>
        <TableRow>
          <TableHead>{text.columnName}</TableHead>
          <TableHead>{text.columnType}</TableHead>
          <TableHead>{text.columnSize}</TableHead>
          <TableHead>{text.columnChanged}</TableHead>
          <TableHead className="w-10" />
        </TableRow>
      </TableHeader>
      <TableBody>
        {props.nodes.map((node) => (
          <TableNodeRow key={node.id} node={node} actions={props.actions} onOpen={props.onOpen} onPreviewImage={props.onPreviewImage} />
        ))}
      </TableBody>
    </Table>
  );
}

export function NodeGrid(props: NodeViewProps) {
  return (
    <div className="grid grid-cols-[repeat(auto-fill,minmax(9rem,1fr))] gap-3 p-4">
      {props.nodes.map((node) => (
        <GridNodeTile key={node.id} node={node} actions={props.actions} onOpen={props.onOpen} onPreviewImage={props.onPreviewImage} />
      ))}
    </div>
  );
}

export function NodePlaceholders({ view }: { view: ViewMode }) {
  if (view === 'grid') {
    return (
      <div className="grid grid-cols-[repeat(auto-fill,minmax(9rem,1fr))] gap-3 p-4">
        {Array.from({ length: 10 }, (_, index) => (
          <Skeleton key={index} className="aspect-square" />
        ))}
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-2 p-4">
      {Array.from({ length: 8 }, (_, index) => (
        <Skeleton key={index} className="h-10" />
      ))}
    </div>
  );
}
