// The add-server wizard in a dialog, opened from the user menu. Closing it after a sign-in was
// prepared but did not finish undoes the preparation; finishing starts the page afresh.
import { useQueryClient } from '@tanstack/react-query';
import { useSetAtom } from 'jotai';
import { useCallback, useEffect, useRef } from 'react';
import { Dialog, DialogContent } from '../kit/dialog';
import { addServerDialogOpenAtom, serverLoginPreparedAtom } from '../organizations/state';
import { orgScreenMessages as text } from './messages';
import { rollbackServerLogin, type ServerLoginSnapshot } from './server-login';
import { ServerWizard } from './ServerWizard';

export interface AddServerDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onComplete?: () => void;
  reload?: () => void;
}

export function AddServerDialog({ open, onOpenChange, onComplete, reload = () => window.location.reload() }: AddServerDialogProps) {
  const queryClient = useQueryClient();
  const setDialogOpen = useSetAtom(addServerDialogOpenAtom);
  const setPrepared = useSetAtom(serverLoginPreparedAtom);
  const prepared = useRef<ServerLoginSnapshot | null>(null);

  useEffect(() => {
    setDialogOpen(open);
    if (!open) setPrepared(false);
  }, [open, setDialogOpen, setPrepared]);
  useEffect(
    () => () => {
      setDialogOpen(false);
      setPrepared(false);
    },
    [setDialogOpen, setPrepared],
  );

  const onPrepared = useCallback((snapshot: ServerLoginSnapshot | null) => {
    prepared.current = snapshot;
  }, []);

  const finished = useCallback(() => {
    queryClient.clear();
    onComplete?.();
    onOpenChange(false);
    reload();
  }, [queryClient, onComplete, onOpenChange, reload]);

  const changeOpen = (next: boolean) => {
    if (!next && prepared.current) {
      const snapshot = prepared.current;
      prepared.current = null;
      void rollbackServerLogin(snapshot, queryClient).then(reload);
    }
    onOpenChange(next);
  };

  return (
    <Dialog open={open} onOpenChange={changeOpen}>
      <DialogContent dir="rtl" className="max-h-[90vh] overflow-y-auto">
        {open && <ServerWizard title={text.addServerTitle} inDialog onFinished={finished} onPrepared={onPrepared} />}
      </DialogContent>
    </Dialog>
  );
}
