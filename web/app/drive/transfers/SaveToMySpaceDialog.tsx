// Saving chat or mail attachments into a chosen drive folder, each under a chosen name.
import { useQueryClient } from '@tanstack/react-query';
import { useAtom } from 'jotai';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { apiErrorMessage, apiErrorProblem } from '../../api/api-errors';
import { Button } from '../../kit/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../../kit/dialog';
import { Input } from '../../kit/input';
import { Label } from '../../kit/label';
import { Progress } from '../../kit/progress';
import { toast } from '../../kit/toast/toaster';
import { DriveFolderPicker } from '../DriveFolderPicker';
import { invalidateDrive } from '../invalidate';
import { OfflineTransferError, saveToDrive, type TransferPorts } from './file-transfer-service';
import { transferMessages as text } from './messages';
import { saveToMySpaceRequestAtom } from './save-request';

// The index of the file whose name is taken, from a 409 CONFLICT that points at it.
export function conflictingFileIndex(error: unknown, fileCount: number): number | null {
  const problem = apiErrorProblem(error);
  if (problem?.status !== 409 || problem.code !== 'CONFLICT') return null;
  for (const entry of problem.errors ?? []) {
    const match = /^\/files\/(\d+)\/name$/.exec(entry.pointer ?? '');
    if (!match) continue;
    const index = Number(match[1]);
    return index < fileCount ? index : null;
  }
  return null;
}

export function SaveToMySpaceDialog({ ports }: { ports?: Partial<TransferPorts> }) {
  const client = useQueryClient();
  const [files, setFiles] = useAtom(saveToMySpaceRequestAtom);
  const [destination, setDestination] = useState<string | null>(null);
  const [names, setNames] = useState<string[]>([]);
  const [saving, setSaving] = useState(false);
  const [creatingFolder, setCreatingFolder] = useState(false);
  const [focusIndex, setFocusIndex] = useState<number | null>(null);
  const running = useRef(false);
  const fields = useRef<(HTMLInputElement | null)[]>([]);
  const busy = saving || creatingFolder;

  useEffect(() => {
    setDestination(null);
    setNames(files?.map((file) => file.fileName) ?? []);
    setSaving(false);
    setCreatingFolder(false);
    setFocusIndex(null);
  }, [files]);

  useEffect(() => {
    if (focusIndex === null || saving) return;
    fields.current[focusIndex]?.focus();
    setFocusIndex(null);
  }, [focusIndex, saving]);

  const close = (open: boolean) => {
    if (!open && !busy) setFiles(null);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!files || busy || running.current || names.some((name) => name.trim() === '')) return;
    running.current = true;
    setSaving(true);
    try {
      await saveToDrive(files, destination, names, ports);
      void invalidateDrive(client);
      toast.success(text.saved);
      setFiles(null);
    } catch (error) {
      const index = conflictingFileIndex(error, files.length);
      if (index !== null) {
        toast.error(text.nameConflict);
        setFocusIndex(index);
      } else toast.error(error instanceof OfflineTransferError ? error.message : apiErrorMessage(error));
    } finally {
      running.current = false;
      setSaving(false);
    }
  };

  return (
    <Dialog open={files !== null} onOpenChange={close}>
      <DialogContent showCloseButton={!busy} className="sm:max-w-lg" onEscapeKeyDown={(event) => busy && event.preventDefault()} onInteractOutside={(event) => busy && event.preventDefault()}>
        <form onSubmit={submit} className="flex flex-col gap-4">
          <DialogHeader>
            <DialogTitle>{text.saveTitle}</DialogTitle>
            <DialogDescription>{text.saveDescription}</DialogDescription>
          </DialogHeader>
          <DriveFolderPicker value={destination} onChange={setDestination} onCreatePendingChange={setCreatingFolder} disabled={saving} />
          {files?.map((file, index) => (
            <Label key={`${file.source}-${file.id}`} className="flex flex-col items-start gap-1">
              {text.targetName(file.fileName)}
              <Input
                ref={(element) => {
                  fields.current[index] = element;
                }}
                required
                disabled={busy}
                value={names[index] ?? ''}
                onChange={(event) => setNames((current) => current.map((name, at) => (at === index ? event.target.value : name)))}
              />
            </Label>
          ))}
          {saving && <Progress aria-label={text.saving} className="animate-pulse" value={null} />}
          <DialogFooter>
            <Button type="button" variant="outline" disabled={busy} onClick={() => close(false)}>
              {text.cancel}
            </Button>
            <Button type="submit" disabled={busy || names.some((name) => name.trim() === '')}>
              {text.saveTitle}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}

export default SaveToMySpaceDialog;
