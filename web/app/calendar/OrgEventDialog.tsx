// Adding or editing one of the organisation's events (administrators only).
import { useEffect, useState } from 'react';
import { TITLE_MAX } from '../contracts/calendar';
import { Button } from '../kit/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../kit/dialog';
import { Input } from '../kit/input';
import { Label } from '../kit/label';
import { Switch } from '../kit/switch';
import { dateForms, jalaliLongDay } from './jalali';
import { calendarMessages as text } from './messages';
import type { MonthEntry } from './month-entries';
import { useOrgEventChanges } from './use-calendar-data';

export interface OrgEventDialogProps {
  open: boolean;
  day: Date;
  editing: MonthEntry | null;
  onClose(): void;
}

export function OrgEventDialog({ open, day, editing, onClose }: OrgEventDialogProps) {
  const changes = useOrgEventChanges();
  const [title, setTitle] = useState('');
  const [isHoliday, setHoliday] = useState(false);
  const [reoccur, setReoccur] = useState(true);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!open) return;
    setTitle(editing?.title ?? '');
    setHoliday(editing?.isHoliday ?? false);
    setReoccur(editing?.reoccur ?? true);
    setError(null);
  }, [open, editing]);

  const submit = () => {
    if (changes.saving) return;
    if (title.trim() === '') return setError(text.orgTitleRequired);
    changes.save(editing?.id ?? null, { title: title.trim(), isHoliday, reoccur, ...dateForms(day) }, onClose);
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogContent dir="rtl">
        <DialogHeader>
          <DialogTitle>{editing ? text.orgDialogEditTitle : text.orgDialogAddTitle}</DialogTitle>
          <DialogDescription>
            {text.datePrefix}
            {jalaliLongDay(day)}
          </DialogDescription>
        </DialogHeader>
        <div className="flex flex-col gap-4">
          <div className="flex flex-col gap-2">
            <Label htmlFor="org-event-title">{text.orgTitleLabel}</Label>
            <Input
              id="org-event-title"
              value={title}
              maxLength={TITLE_MAX}
              aria-invalid={error !== null}
              onChange={(event) => (setTitle(event.target.value), setError(null))}
              onKeyDown={(event) => event.key === 'Enter' && (event.preventDefault(), submit())}
            />
            {error && <p className="text-sm text-destructive">{error}</p>}
          </div>
          <label className="flex items-center justify-between gap-2 text-sm">
            {text.holidayLabel}
            <Switch checked={isHoliday} onCheckedChange={setHoliday} aria-label={text.holidayLabel} />
          </label>
          <label className="flex items-center justify-between gap-2 text-sm">
            {text.yearlyLabel}
            <Switch checked={reoccur} onCheckedChange={setReoccur} aria-label={text.yearlyLabel} />
          </label>
        </div>
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            {text.cancel}
          </Button>
          <Button onClick={submit} disabled={changes.saving || title.trim() === ''}>
            {editing ? text.saveChanges : text.orgSubmitAdd}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
