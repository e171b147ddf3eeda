import { useState } from 'react';
import { ConfirmDialog } from '../kit/confirm-dialog';
import type { DriveNode } from './contracts';
import { driveMessages as text } from './messages';

// Closes only once the deletion has gone through; a failure is reported by the caller.
export function DeleteDialog({ node, onOpenChange, onConfirm }: { node: DriveNode | null; onOpenChange: (open: boolean) => void; onConfirm: (node: DriveNode) => Promise<void> }) {
  const [busy, setBusy] = useState(false);
  const confirm = () => {
    if (!node || busy) return;
    setBusy(true);
    onConfirm(node)
      .then(() => onOpenChange(false), () => undefined)
      .finally(() => setBusy(false));
  };
  return (
    <ConfirmDialog
      open={node !== null}
      title={text.deleteTitle}
      description={node?.kind === 'folder' ? text.deleteFolderText : text.deleteFileText}
      confirmLabel={text.delete}
      cancelLabel={text.cancel}
      busy={busy}
      onConfirm={confirm}
      onClose={() => onOpenChange(false)}
    />
  );
}
