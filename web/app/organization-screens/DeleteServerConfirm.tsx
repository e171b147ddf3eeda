// The confirmation every delete control of the organisation screens opens. A failed deletion
// shows its text and keeps the confirmation open for another try.
import { useState } from 'react';
import {
  AlertDialog,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from '../kit/alert-dialog';
import { Button } from '../kit/button';
import { deleteServerAndLeave, deleteServerErrorMessage } from '../organizations/delete';
import type { ServerProfile } from '../organizations/server-profile';
import { orgScreenMessages as text } from './messages';

export interface DeleteServerConfirmProps {
  profile: ServerProfile | null;
  description: (title: string, domain: string) => string;
  onOpenChange: (open: boolean) => void;
  onBusyChange?: (busy: boolean) => void;
  remove?: (profile: ServerProfile) => Promise<void>;
}

export function DeleteServerConfirm({ profile, description, onOpenChange, onBusyChange, remove = deleteServerAndLeave }: DeleteServerConfirmProps) {
  const [deleting, setDeleting] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const confirm = async () => {
    if (!profile) return;
    setDeleting(true);
    onBusyChange?.(true);
    setError(null);
    try {
      await remove(profile);
      onOpenChange(false);
    } catch (failure) {
      setError(deleteServerErrorMessage(failure));
    } finally {
      setDeleting(false);
      onBusyChange?.(false);
    }
  };

  return (
    <AlertDialog
      open={profile !== null}
      onOpenChange={(open) => {
        if (!open) setError(null);
        onOpenChange(open);
      }}
    >
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>{text.deleteServer}</AlertDialogTitle>
          <AlertDialogDescription>{profile ? description(profile.appEnvTitle, profile.domain) : ''}</AlertDialogDescription>
        </AlertDialogHeader>
        {error && (
          <p role="alert" className="text-sm text-destructive">
            {error}
          </p>
        )}
        <AlertDialogFooter>
          <AlertDialogCancel disabled={deleting}>{text.cancel}</AlertDialogCancel>
          <Button variant="destructive" disabled={deleting} onClick={() => void confirm()}>
            {deleting ? text.deleting : text.delete}
          </Button>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
