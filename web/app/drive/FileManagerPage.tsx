// The drive's file manager at /panel/files: the current folder's listing with paging, search,
// view modes and breadcrumb, the node menus and dialogs, and the side panel with the usage card
// and a drop area.
import { onlineManager, useQuery, useQueryClient } from '@tanstack/react-query';
import { useAtom } from 'jotai';
import { useCallback, useEffect, useState, useSyncExternalStore } from 'react';
import { useSearchParams } from 'react-router';
import { ArrowUpIcon, LayoutGridIcon, TableIcon } from 'lucide-react';
import { apiErrorMessage, isRetryableApiError } from '../api/api-errors';
import { Button } from '../kit/button';
import { LoadFailed } from '../kit/load-failed';
import { Dialog, DialogContent, DialogDescription, DialogTitle } from '../kit/dialog';
import { PanelListSearchField } from '../kit/panel-list-search-field';
import { toast } from '../kit/toast/toaster';
import type { DriveNode } from './contracts';
import { DeleteDialog } from './DeleteDialog';
import { driveDialogRequestAtom } from './dialog-request';
import { downloadDriveFile, driveFileAddress } from './download';
import { createDriveFolder, deleteDriveNode, listDriveNodes, readDriveBreadcrumb, readDriveUsage, updateDriveNode } from './endpoints';
import { invalidateDrive } from './invalidate';
import { driveMessages as text } from './messages';
import { NameDialog } from './NameDialog';
import type { NodeActions } from './NodeMenu';
import { NodeGrid, NodePlaceholders, NodeTable, type ViewMode } from './NodeViews';
import { DRIVE_PAGE_SIZE, overflowTarget, pageRange } from './paging';
import { PdfDialog } from './preview/PdfDialog';
import { ShareLinkDialog } from './ShareLinkDialog';
import { SideDropArea } from './SideDropArea';
import { SendToChatDialog } from './transfers/SendToChatDialog';
import { useSendToMail } from './transfers/use-send-to-mail';
import { UploadDialog } from './UploadDialog';
import { UploadQueuePopover } from './UploadQueuePopover';
import { UsageCard } from './UsageCard';
import { readViewMode, storeViewMode } from './view-mode';

const fa = (value: number) => value.toLocaleString('fa-IR');
const useOnline = () => useSyncExternalStore(onlineManager.subscribe.bind(onlineManager), () => onlineManager.isOnline());

function failWith(error: unknown): never {
  toast.error(apiErrorMessage(error));
  throw error;
}

export default function FileManagerPage() {
  const client = useQueryClient();
  const [params, setParams] = useSearchParams();
  const folderId = params.get('folderId');
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [view, setView] = useState<ViewMode>(readViewMode);
  const [request, setRequest] = useAtom(driveDialogRequestAtom);
  const [renaming, setRenaming] = useState<DriveNode | null>(null);
  const [deleting, setDeleting] = useState<DriveNode | null>(null);
  const [sharing, setSharing] = useState<DriveNode | null>(null);
  const [sendingToChat, setSendingToChat] = useState<DriveNode | null>(null);
  const [pdf, setPdf] = useState<DriveNode | null>(null);
  const [image, setImage] = useState<DriveNode | null>(null);
  const online = useOnline();
  const mail = useSendToMail();

  useEffect(() => setPage(1), [folderId, search]);
  useEffect(() => () => setRequest(null), [setRequest]);

  const query = { page, limit: DRIVE_PAGE_SIZE, ...(folderId ? { parentId: folderId } : {}), ...(search ? { search } : {}) };
  const listing = listDriveNodes.useQuery(query, { meta: { errorToast: true } });
  const usage = readDriveUsage.useQuery();
  const breadcrumb = useQuery({ ...readDriveBreadcrumb.queryOptions(folderId), staleTime: Infinity });

  useEffect(() => {
    if (listing.error && !isRetryableApiError(listing.error)) toast.error(apiErrorMessage(listing.error));
  }, [listing.error]);
  useEffect(() => {
    if (breadcrumb.error) toast.error(apiErrorMessage(breadcrumb.error));
  }, [breadcrumb.error]);

  const total = listing.data?.pageInfo.total ?? 0;
  const jumpTo = listing.data ? overflowTarget(page, total) : null;
  useEffect(() => {
    if (jumpTo !== null) setPage(jumpTo);
  }, [jumpTo]);

  const openFolder = useCallback(
    (id: string | null) => setParams(id ? { folderId: id } : {}, { replace: true }),
    [setParams],
  );
  const crumbs = folderId ? (breadcrumb.data?.nodes ?? []) : [];
  const goUp = () => openFolder(crumbs.length >= 2 ? crumbs[crumbs.length - 2]!.id : null);

  const chooseView = (mode: ViewMode) => {
    setView(mode);
    storeViewMode(mode);
  };

  const actions: NodeActions = {
    online,
    mailImporting: mail.importing,
    onDownload: (node) => void downloadDriveFile(node.id, node.name).catch((error: unknown) => toast.error(apiErrorMessage(error))),
    onShare: setSharing,
    onSendToChat: setSendingToChat,
    onSendToMail: (node) => void mail.start(node),
    onRename: setRenaming,
    onDelete: setDeleting,
  };

  const onOpen = (node: DriveNode) => {
    if (node.kind === 'folder') openFolder(node.id);
    else setPdf(node);
  };

  const items = listing.data?.items ?? [];
  const { first, last, pages } = pageRange(page, items.length, total);
  const loading = listing.isPending || jumpTo !== null;

  return (
    <div className="flex min-h-0 flex-1 flex-col lg:flex-row" data-slot="drive-page">
      <div className="flex min-w-0 flex-1 flex-col">
        <header className="flex flex-wrap items-center gap-2 border-b px-4 py-3">
          {/* The path keeps the width of its widest step, so the tools beside it wrap to a line of
              their own rather than being drawn over it. */}
          <nav className="flex flex-1 flex-wrap items-center gap-1 text-sm" aria-label={text.mySpace}>
            <Button variant="ghost" size="sm" onClick={() => openFolder(null)}>
              {text.mySpace}
            </Button>
            {crumbs.map((crumb, index) => (
              <span key={crumb.id} className="flex items-center gap-1">
                <span aria-hidden="true">/</span>
                {index === crumbs.length - 1 ? (
                  <span className="max-w-48 truncate px-2 font-medium" aria-current="page" title={crumb.name}>
                    {crumb.name}
                  </span>
                ) : (
                  <Button variant="ghost" size="sm" className="max-w-48" title={crumb.name} onClick={() => openFolder(crumb.id)}>
                    <span className="truncate">{crumb.name}</span>
                  </Button>
                )}
              </span>
            ))}
          </nav>
          <Button variant="outline" size="icon-sm" aria-label={text.upOneLevel} disabled={!folderId} onClick={goUp}>
            <ArrowUpIcon aria-hidden="true" />
          </Button>
          <PanelListSearchField key={folderId ?? 'root'} value={search} onDebouncedChange={setSearch} placeholder={text.searchPlaceholder} className="w-56" />
          <Button variant={view === 'table' ? 'secondary' : 'ghost'} size="icon-sm" aria-label={text.tableView} aria-pressed={view === 'table'} onClick={() => chooseView('table')}>
            <TableIcon aria-hidden="true" />
          </Button>
          <Button variant={view === 'grid' ? 'secondary' : 'ghost'} size="icon-sm" aria-label={text.gridView} aria-pressed={view === 'grid'} onClick={() => chooseView('grid')}>
            <LayoutGridIcon aria-hidden="true" />
          </Button>
          <UploadQueuePopover />
        </header>
        <div className="min-h-0 flex-1 overflow-auto" data-testid="drive-listing">
          {loading ? (
            <NodePlaceholders view={view} />
          ) : listing.isError && listing.data === undefined ? (
            <LoadFailed className="m-4 w-auto" title={text.listFailed} detail={apiErrorMessage(listing.error)} onRetry={() => void listing.refetch()} />
          ) : items.length === 0 ? (
            <p className="p-8 text-center text-muted-foreground">{search ? text.noSearchResults : text.emptyFolder}</p>
          ) : view === 'table' ? (
            <NodeTable nodes={items} actions={actions} onOpen={onOpen} onPreviewImage={setImage} />
          ) : (
            <NodeGrid nodes={items} actions={actions} onOpen={onOpen} onPreviewImage={setImage} />
          )}
        </div>
        {total > DRIVE_PAGE_SIZE && (
          <footer className="flex items-center justify-between gap-2 border-t px-4 py-2 text-sm">
            <span>{text.range(fa(first), fa(last), fa(total))}</span>
            <span>{text.pageOf(fa(page), fa(pages))}</span>
            <span className="flex gap-1">
              <Button variant="outline" size="sm" disabled={page <= 1} onClick={() => setPage(page - 1)}>
                {text.previousPage}
              </Button>
              <Button variant="outline" size="sm" disabled={page >= pages} onClick={() => setPage(page + 1)}>
                {text.nextPage}
              </Button>
            </span>
          </footer>
        )}
      </div>
      <aside className="flex w-full flex-col gap-4 border-t p-4 lg:w-72 lg:border-s lg:border-t-0">
        {usage.data && <UsageCard usage={usage.data} />}
        <SideDropArea folderId={folderId} />
      </aside>

      <UploadDialog open={request === 'upload'} onOpenChange={(open) => setRequest(open ? 'upload' : null)} folderId={folderId} />
      <NameDialog
        open={request === 'new-folder'}
        onOpenChange={(open) => setRequest(open ? 'new-folder' : null)}
        title={text.newFolder}
        description={text.newFolderPrompt}
        placeholder={text.folderNamePlaceholder}
        submitLabel={text.create}
        onSubmit={async (name) => {
          await createDriveFolder.request({ parentId: folderId, name }).catch(failWith);
          toast.success(text.folderCreated);
          void invalidateDrive(client);
        }}
      />
      <NameDialog
        open={renaming !== null}
        onOpenChange={(open) => !open && setRenaming(null)}
        title={text.rename}
        initialName={renaming?.name ?? ''}
        submitLabel={text.save}
        onSubmit={async (name) => {
          await updateDriveNode.request(renaming!.id, { name }).catch(failWith);
          toast.success(text.renamed);
          void invalidateDrive(client);
        }}
      />
      <DeleteDialog
        node={deleting}
        onOpenChange={(open) => !open && setDeleting(null)}
        onConfirm={async (node) => {
          await deleteDriveNode.request(node.id).catch(failWith);
          toast.success(text.deleted);
          void invalidateDrive(client);
        }}
      />
      <ShareLinkDialog node={sharing} onOpenChange={(open) => !open && setSharing(null)} />
      <SendToChatDialog node={sendingToChat} onOpenChange={(open) => !open && setSendingToChat(null)} />
      {pdf && (
        <PdfDialog
          open
          onOpenChange={(open) => !open && setPdf(null)}
          fileName={pdf.name}
          resolveUrl={() => driveFileAddress(pdf.id)}
          onDownload={() => actions.onDownload(pdf)}
        />
      )}
      <Dialog open={image !== null} onOpenChange={(open) => !open && setImage(null)}>
        <DialogContent className="max-w-[95vw] sm:max-w-[95vw]">
          <DialogTitle>{image?.name || text.imagePreview}</DialogTitle>
          <DialogDescription className="sr-only">{text.imagePreview}</DialogDescription>
          {image?.previewUrl && <img src={image.previewUrl} alt={image.name} className="mx-auto max-h-[80vh] max-w-full object-contain" />}
        </DialogContent>
      </Dialog>
    </div>
  );
}
