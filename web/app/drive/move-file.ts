// A dropped file's move into a folder, with the toasts of its outcome.
import type { QueryClient } from '@tanstack/react-query';
import { apiErrorMessage } from '../api/api-errors';
import { toast } from '../kit/toast/toaster';
import { isNoMove, readDropPayload } from './drag';
import type { DriveBreadcrumb } from './contracts';
import { readDriveBreadcrumb, updateDriveNode } from './endpoints';
import { invalidateDrive } from './invalidate';
import { driveMessages as text } from './messages';

// A node may not go into its own subtree: the target's chain of folders names it.
export function movesIntoItself(nodeId: string, targetChain: DriveBreadcrumb | undefined): boolean {
  return targetChain?.nodes.some((folder) => folder.id === nodeId) ?? false;
}

// True when the drop carried a drive file (and so was consumed).
export function handleFolderDrop(event: Pick<DragEvent, 'dataTransfer' | 'preventDefault'>, targetFolderId: string | null, client: QueryClient, usage = true): boolean {
  const payload = readDropPayload(event);
  if (!payload) return false;
  event.preventDefault();
  if (isNoMove(payload, targetFolderId)) return true;
  const chain = targetFolderId ? client.getQueryData<DriveBreadcrumb>(readDriveBreadcrumb.queryKey(targetFolderId)) : undefined;
  if (movesIntoItself(payload.id, chain)) {
    toast.error(text.moveIntoItself);
    return true;
  }
  updateDriveNode.request(payload.id, { parentId: targetFolderId }).then(
    () => {
      toast.success(targetFolderId === null ? text.movedToRoot : text.movedToFolder);
      void invalidateDrive(client, { usage });
    },
    (error: unknown) => toast.error(apiErrorMessage(error)),
  );
  return true;
}
