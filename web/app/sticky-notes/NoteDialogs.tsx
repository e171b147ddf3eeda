// The rename dialog and the delete confirmation of a note; an empty note is deleted at once.
import { useEffect, useState, type FormEvent } from 'react';
import { apiErrorMessage, isRetryableApiError } from '../api/api-errors';
import { ConfirmDialog } from '../kit/confirm-dialog';
import { Button } from '../kit/button';
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from '../kit/dialog';
import { Input } from '../kit/input';
import { toast } from '../kit/toast/toaster';
import type { StickyNote } from './contracts';
import { stickyNoteMessages as text } from './messages';
import { derivedTitle, isEmptyNote } from './note-text';
import { useNoteActions } from './use-note-actions';
import { loggableError } from '../api/loggable-error';

export type NoteDialog = { kind: 'rename' | 'delete'; note: StickyNote } | null;

export function useNoteDialogs() {
  const [dialog, setDialog] = useState<NoteDialog>(null);
  const actions = useNoteActions();
  const remove = (note: StickyNote) =>
    actions.remove(note).catch((error: unknown) => {
      console.error('Sticky note deletion failed:', loggableError(error));
      if (isRetryableApiError(error)) toast.error(apiErrorMessage(error));
    });
  return {
    askRename: (note: StickyNote) => setDialog({ kind: 'rename', note }),
    askDelete: (note: StickyNote) => (isEmptyNote(note) ? void remove(note) : setDialog({ kind: 'delete', note })),
    dialogs: (
      <>
        <RenameNoteDialog note={dialog?.kind === 'rename' ? dialog.note : null} onClose={() => setDialog(null)} onSave={(note, title) => actions.rename(note, title)} />
        <ConfirmDialog
          open={dialog?.kind === 'delete'}
          title={text.deleteNote}
          description={text.deleteConfirm}
          confirmLabel={text.delete}
          cancelLabel={text.cancel}
          onClose={() => setDialog(null)}
          onConfirm={() => {
            if (!dialog) return;
            setDialog(null);
            void remove(dialog.note);
          }}
        />
      </>
    ),
  };
}

function RenameNoteDialog({ note, onClose, onSave }: { note: StickyNote | null; onClose(): void; onSave(note: StickyNote, title: string): void }) {
  const [value, setValue] = useState('');
  useEffect(() => setValue(note?.title ?? ''), [note]);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (note) onSave(note, value);
    onClose();
  };
  return (
    <Dialog open={note !== null} onOpenChange={(open) => !open && onClose()}>
      <DialogContent dir="rtl">
        <form onSubmit={submit} className="flex flex-col gap-4">
          <DialogHeader>
            <DialogTitle>{text.renameDialog}</DialogTitle>
          </DialogHeader>
          <Input autoFocus aria-label={text.titleField} placeholder={(note && derivedTitle(note)) || text.untitled} value={value} onChange={(event) => setValue(event.target.value)} />
          <DialogFooter>
            <Button type="button" variant="outline" onClick={onClose}>
              {text.cancel}
            </Button>
            <Button type="submit">{text.save}</Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
