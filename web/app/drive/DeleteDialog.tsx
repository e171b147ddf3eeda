import { useRef } from 'react';
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from '../kit/alert-dialog';
import { buttonVariants } from '../kit/button';
import type { DriveNode } from './contracts';
import { driveMessages as text } from './messages';

export function DeleteDialog({ node, onOpenChange, onConfirm }: { node: DriveNode | null; onOpenChange: (open: boolean) => void; onConfirm: (node: DriveNode) => Promise<void> }) {
  const running = useRef(false);
  return (
    <AlertDialog open={node !== null} onOpenChange={onOpenChange}>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>{text.deleteTitle}</AlertDialogTitle>
          <AlertDialogDescription>{node?.kind === 'folder' ? text.deleteFolderText : text.deleteFileText}</AlertDialogDescription>
        </AlertDialogHeader>
        <AlertDialogFooter>
          <AlertDialogCancel>{text.cancel}</AlertDialogCancel>
          <AlertDialogAction
            className={buttonVariants({ variant: 'destructive' })}
            onClick={(event) => {
              event.preventDefault();
              if (!node || running.current) return;
              running.current = true;
              onConfirm(node)
                .then(() => onOpenChange(false), () => undefined)
                .finally(() => (running.current = false));
            }}
          >
            {text.delete}
          </AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
