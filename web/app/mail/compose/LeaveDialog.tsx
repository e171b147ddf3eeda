// Asked before a composer with unsaved changes is left: stay, leave without saving, or save and leave.
// A sealed body is never stored, so the writer is told that saving keeps everything but the text.
import { useState } from 'react';
import { Button } from '../../kit/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../../kit/dialog';
import { composeMessages as text } from './messages';

export function LeaveDialog({ open, sealed, onStay, onDiscard, onSave }: { open: boolean; sealed: boolean; onStay: () => void; onDiscard: () => void; onSave: () => Promise<boolean> }) {
  const [saving, setSaving] = useState(false);
  return (
    <Dialog open={open} onOpenChange={(next) => !next && !saving && onStay()}>
      <DialogContent dir="rtl">
        <DialogHeader>
          <DialogTitle>{text.leaveTitle}</DialogTitle>
          <DialogDescription>{text.leaveText}</DialogDescription>
        </DialogHeader>
        {sealed && (
          <p role="alert" className="rounded-md bg-amber-50 p-2 text-sm text-amber-800 dark:bg-amber-950 dark:text-amber-200">
            {text.leaveSealedBody}
          </p>
        )}
        <DialogFooter>
          <Button type="button" variant="outline" disabled={saving} onClick={onStay}>
            {text.cancel}
          </Button>
          <Button type="button" variant="destructive" disabled={saving} onClick={onDiscard}>
            {text.leaveDiscard}
          </Button>
          <Button
            type="button"
            disabled={saving}
            onClick={async () => {
              setSaving(true);
              try {
                await onSave();
              } finally {
                setSaving(false);
              }
            }}
          >
            {saving ? text.leaveSaving : text.leaveSave}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
