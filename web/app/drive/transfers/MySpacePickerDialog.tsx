// Picking drive files for a composer: browse and search the folders, tick up to a maximum of
// files that suit the destination, preview one, and hand the ticked nodes to the caller.
import { failedRead, ReadFailed } from '../../api/read-failed';
import { useRef, useState } from 'react';
import { EyeIcon, FolderIcon } from 'lucide-react';
import { apiErrorMessage } from '../../api/api-errors';
import { Button } from '../../kit/button';
import { Checkbox } from '../../kit/checkbox';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../../kit/dialog';
import { FileSizeText } from '../../kit/file-size-text';
import { Input } from '../../kit/input';
import { toast } from '../../kit/toast/toaster';
import { toPersianDigits } from '../../format/digits';
import type { DriveNode, TransferDestination } from '../contracts';
import { listDriveNodes, readDriveBreadcrumb } from '../endpoints';
import { driveMessages } from '../messages';
import { DriveFilePreviewDialog } from '../preview/DriveFilePreviewDialog';
import { destinationCompatibility } from './compatibility';
import { transferMessages as text } from './messages';

export const PICKER_PAGE_SIZE = 100;

export interface MySpacePickerDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  destination: TransferDestination;
  maxSelection: number;
  onConfirm: (nodes: DriveNode[]) => Promise<void>;
}

export function MySpacePickerDialog({ open, onOpenChange, destination, maxSelection, onConfirm }: MySpacePickerDialogProps) {
  const [folderId, setFolderId] = useState<string | null>(null);
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [selected, setSelected] = useState<DriveNode[]>([]);
  const [adding, setAdding] = useState(false);
  const [previewing, setPreviewing] = useState<DriveNode | null>(null);
  const previewButton = useRef<HTMLButtonElement | null>(null);
  const running = useRef(false);

  const query = { page, limit: PICKER_PAGE_SIZE, ...(folderId ? { parentId: folderId } : {}), ...(search.trim() ? { search: search.trim() } : {}) };
  const listing = listDriveNodes.useQuery(query, { enabled: open, meta: { errorToast: true } });
  const breadcrumb = readDriveBreadcrumb.useQuery(folderId, { enabled: open });
  const crumbs = folderId ? (breadcrumb.data?.nodes ?? []) : [];
  const pages = Math.max(1, Math.ceil((listing.data?.pageInfo.total ?? 0) / PICKER_PAGE_SIZE));
  const isSelected = (node: DriveNode) => selected.some((chosen) => chosen.id === node.id);

  const openFolder = (id: string | null) => {
    setFolderId(id);
    setPage(1);
    setSearch('');
  };
  const toggle = (node: DriveNode) => setSelected((current) => (isSelected(node) ? current.filter((chosen) => chosen.id !== node.id) : [...current, node]));
  const close = (next: boolean) => {
    if (running.current) return;
    onOpenChange(next);
  };
  const confirm = async () => {
    if (running.current || selected.length === 0) return;
    running.current = true;
    setAdding(true);
    try {
      await onConfirm(selected);
      running.current = false;
      setSelected([]);
      onOpenChange(false);
    } catch (error) {
      toast.error(apiErrorMessage(error));
    } finally {
      running.current = false;
      setAdding(false);
    }
  };

  return (
    <>
      <Dialog open={open} onOpenChange={close}>
        <DialogContent showCloseButton={!adding} className="sm:max-w-xl" onEscapeKeyDown={(event) => adding && event.preventDefault()} onInteractOutside={(event) => adding && event.preventDefault()}>
          <DialogHeader>
            <DialogTitle>{text.pickerTitle}</DialogTitle>
            <DialogDescription>{text.pickerDescription(toPersianDigits(maxSelection))}</DialogDescription>
          </DialogHeader>
          <nav className="flex flex-wrap items-center gap-1 text-sm">
            <Button variant="ghost" size="sm" onClick={() => openFolder(null)}>
              {driveMessages.mySpace}
            </Button>
            {crumbs.map((crumb) => (
              <span key={crumb.id} className="flex items-center gap-1">
                /
                <Button variant="ghost" size="sm" onClick={() => openFolder(crumb.id)}>
                  {crumb.name}
                </Button>
              </span>
            ))}
          </nav>
          <Input value={search} placeholder={text.pickerSearch} aria-label={text.pickerSearch} onChange={(event) => (setSearch(event.target.value), setPage(1))} />
          <ul className="flex max-h-80 flex-col gap-1 overflow-auto" aria-label={text.pickerTitle}>
            {listing.isPending ? (
              <li className="p-2 text-sm text-muted-foreground">{text.loading}</li>
            ) : failedRead(listing) ? (
              <li>
                <ReadFailed read={listing} title={text.listFailed} className="w-auto" />
              </li>
            ) : (listing.data?.items.length ?? 0) === 0 ? (
              <li className="p-2 text-sm text-muted-foreground">{text.emptyFolder}</li>
            ) : (
              listing.data!.items.map((node) => {
                if (node.kind === 'folder') {
                  return (
                    <li key={node.id}>
                      <Button variant="ghost" className="w-full justify-start" onClick={() => openFolder(node.id)}>
                        <FolderIcon aria-hidden="true" />
                        {node.name}
                      </Button>
                    </li>
                  );
                }
                const compatibility = destinationCompatibility({ sizeBytes: node.sizeBytes, mimeType: node.mimeType ?? '' }, destination);
                const reason = compatibility.enabled ? undefined : compatibility.reason;
                const disabled = adding || Boolean(reason) || (selected.length >= maxSelection && !isSelected(node));
                return (
                  <li key={node.id} className="flex items-center gap-2 rounded p-1" title={reason}>
                    <Checkbox aria-label={node.name} checked={isSelected(node)} disabled={disabled} onCheckedChange={() => toggle(node)} />
                    <span className="min-w-0 flex-1">
                      <span className="block truncate">{node.name}</span>
                      {reason && <span className="block text-xs text-muted-foreground">{reason}</span>}
                    </span>
                    <FileSizeText bytes={node.sizeBytes} className="text-xs" />
                    <Button
                      variant="ghost"
                      size="icon-sm"
                      aria-label={text.preview(node.name)}
                      onClick={(event) => {
                        previewButton.current = event.currentTarget;
                        setPreviewing(node);
                      }}
                    >
                      <EyeIcon aria-hidden="true" />
                    </Button>
                  </li>
                );
              })
            )}
          </ul>
          {pages > 1 && (
            <div className="flex items-center justify-center gap-2 text-sm">
              <Button variant="outline" size="sm" disabled={page <= 1} onClick={() => setPage(page - 1)}>
                {text.previousPage}
              </Button>
              <span>{text.pageOf(toPersianDigits(page), toPersianDigits(pages))}</span>
              <Button variant="outline" size="sm" disabled={page >= pages} onClick={() => setPage(page + 1)}>
                {text.nextPage}
              </Button>
            </div>
          )}
          <DialogFooter>
            <Button variant="outline" disabled={adding} onClick={() => close(false)}>
              {text.cancel}
            </Button>
            <Button disabled={selected.length === 0 || adding} onClick={() => void confirm()}>
              {adding ? text.adding : text.addFiles(toPersianDigits(selected.length))}
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
      <DriveFilePreviewDialog
        node={previewing}
        onOpenChange={(next) => !next && setPreviewing(null)}
        onCloseAutoFocus={(event) => {
          event.preventDefault();
          previewButton.current?.focus();
        }}
      />
    </>
  );
}
