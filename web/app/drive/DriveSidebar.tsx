// The side pane of /panel/files: a menu for a new folder or an upload, and the folder tree with
// links, drop-to-move and per-folder creation and renaming.
import { useQueryClient } from '@tanstack/react-query';
import { useSetAtom } from 'jotai';
import { useState } from 'react';
import { useSearchParams } from 'react-router';
import { FolderPlusIcon, PencilIcon, PlusIcon, UploadIcon } from 'lucide-react';
import { apiErrorMessage } from '../api/api-errors';
import { Button } from '../kit/button';
import { ContextMenuItem } from '../kit/context-menu';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../kit/dropdown-menu';
import { useSidebar } from '../kit/sidebar/sidebar-provider';
import { toast } from '../kit/toast/toaster';
import { AreaSidebarFrame } from '../shell/AreaSidebarFrame';
import { driveDialogRequestAtom, type DriveDialogRequest } from './dialog-request';
import { DriveFolderTree, type FolderRow } from './DriveFolderTree';
import { createDriveFolder, updateDriveNode } from './endpoints';
import { invalidateDrive } from './invalidate';
import { driveMessages as text } from './messages';
import { handleFolderDrop } from './move-file';
import { NameDialog } from './NameDialog';

const folderLink = (folderId: string | null) => (folderId ? `/panel/files?folderId=${encodeURIComponent(folderId)}` : '/panel/files');

function failWith(error: unknown): never {
  toast.error(apiErrorMessage(error));
  throw error;
}

export default function DriveSidebar() {
  const client = useQueryClient();
  const [params] = useSearchParams();
  const setRequest = useSetAtom(driveDialogRequestAtom);
  const { setOpenMobile } = useSidebar();
  const [creatingIn, setCreatingIn] = useState<FolderRow | null>(null);
  const [renaming, setRenaming] = useState<FolderRow | null>(null);

  const ask = (request: DriveDialogRequest) => {
    setRequest(request);
    setOpenMobile(false);
  };

  const rowEntries = (row: FolderRow, Item: typeof ContextMenuItem | typeof DropdownMenuItem) => (
    <>
      <Item onSelect={() => setCreatingIn(row)}>
        <FolderPlusIcon aria-hidden="true" />
        {text.newFolder}
      </Item>
      <Item onSelect={() => setRenaming(row)}>
        <PencilIcon aria-hidden="true" />
        {text.rename}
      </Item>
    </>
  );

  return (
    <AreaSidebarFrame
      stickyHeader={
        <div className="flex items-center justify-between px-4 py-3">
          <h2 className="font-bold">{text.mySpace}</h2>
          <DropdownMenu>
            <DropdownMenuTrigger asChild>
              <Button size="icon-sm" aria-label={text.newOrUpload}>
                <PlusIcon aria-hidden="true" />
              </Button>
            </DropdownMenuTrigger>
            <DropdownMenuContent align="end">
              <DropdownMenuItem onSelect={() => ask('new-folder')}>
                <FolderPlusIcon aria-hidden="true" />
                {text.newFolder}
              </DropdownMenuItem>
              <DropdownMenuItem onSelect={() => ask('upload')}>
                <UploadIcon aria-hidden="true" />
                {text.upload}
              </DropdownMenuItem>
            </DropdownMenuContent>
          </DropdownMenu>
        </div>
      }
      bodyClassName="px-2"
    >
      <DriveFolderTree
        includeRoot
        selectedFolderId={params.get('folderId')}
        onSelect={() => undefined}
        linkFor={folderLink}
        onDropOnFolder={(event, folderId) => handleFolderDrop(event.nativeEvent, folderId, client, false)}
        rowContextMenu={(row) => (row.isRoot ? null : rowEntries(row, ContextMenuItem))}
        rowActions={(row) =>
          row.isRoot ? null : (
            <DropdownMenu>
              <DropdownMenuTrigger asChild>
                <Button variant="ghost" size="icon-sm" aria-label={text.actions(row.name)}>
                  <PlusIcon aria-hidden="true" />
                </Button>
              </DropdownMenuTrigger>
              <DropdownMenuContent align="end">{rowEntries(row, DropdownMenuItem)}</DropdownMenuContent>
            </DropdownMenu>
          )
        }
      />
      <NameDialog
        open={creatingIn !== null}
        onOpenChange={(open) => !open && setCreatingIn(null)}
        title={text.newFolder}
        placeholder={text.folderNamePlaceholder}
        submitLabel={text.create}
        onSubmit={async (name) => {
          const row = creatingIn!;
          await createDriveFolder.request({ parentId: row.folderId, name }).catch(failWith);
          toast.success(text.folderCreated);
          row.expand();
          void invalidateDrive(client, { usage: false });
        }}
      />
      <NameDialog
        open={renaming !== null}
        onOpenChange={(open) => !open && setRenaming(null)}
        title={text.rename}
        initialName={renaming?.name ?? ''}
        submitLabel={text.save}
        onSubmit={async (name) => {
          const row = renaming!;
          await updateDriveNode.request(row.folderId!, { name }).catch(failWith);
          toast.success(text.renamed);
          row.updateName(name);
          void invalidateDrive(client, { usage: false });
        }}
      />
    </AreaSidebarFrame>
  );
}
