// One dialog for every name the whiteboard pages ask for (board titles, folder names): the
// trimmed text is handed on; an empty one is refused in place.
import { useEffect, useState, type FormEvent } from 'react';
import { Button } from '../kit/button';
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from '../kit/dialog';
import { Input } from '../kit/input';
import { whiteboardMessages as text } from './messages';

export interface NameDialogProps {
  open: boolean;
  title: string;
  placeholder: string;
  initial: string;
  confirmLabel: string;
  onClose(): void;
  // Resolves when the name was taken; the dialog closes then.
  onSubmit(name: string): Promise<void>;
}

export function NameDialog({ open, title, placeholder, initial, confirmLabel, onClose, onSubmit }: NameDialogProps) {
  const [value, setValue] = useState(initial);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (open) {
      setValue(initial);
      setError(null);
    }
  }, [open, initial]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const name = value.trim();
    if (!name) {
      setError(text.emptyTitle);
      return;
    }
    setBusy(true);
    try {
      await onSubmit(name);
      onClose();
    } catch {
      // The caller has told the person; the dialog stays open with the text.
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !next && !busy && onClose()}>
      <DialogContent dir="rtl">
        <form onSubmit={submit} className="flex flex-col gap-4">
          <DialogHeader>
            <DialogTitle>{title}</DialogTitle>
          </DialogHeader>
          <Input
            autoFocus
            dir="auto"
            aria-label={placeholder}
            placeholder={placeholder}
            value={value}
            aria-invalid={error !== null}
            onChange={(event) => {
              setValue(event.target.value);
              setError(null);
            }}
          />
          {error && <p className="text-sm text-destructive">{error}</p>}
          <DialogFooter>
            <Button type="button" variant="outline" onClick={onClose} disabled={busy}>
              {text.cancel}
            </Button>
            <Button type="submit" loading={busy}>
              {confirmLabel}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
