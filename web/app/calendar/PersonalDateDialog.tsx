// The quick form of a personal date: an emoji, a title and the yearly switch.
import { useEffect, useState } from 'react';
import { TITLE_MAX } from '../contracts/calendar';
import { EmojiRenderer } from '../emoji/EmojiRenderer';
import { Button } from '../kit/button';
import { cn } from '../kit/cn';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../kit/dialog';
import { Input } from '../kit/input';
import { Label } from '../kit/label';
import { Switch } from '../kit/switch';
import { dateForms, jalaliLongDay } from './jalali';
import { calendarMessages as text, PERSONAL_EMOJI } from './messages';
import type { MonthEntry } from './month-entries';
import { usePersonalDateChanges } from './use-calendar-data';

export interface PersonalDateDialogProps {
  open: boolean;
  day: Date;
  editing: MonthEntry | null;
  onClose(): void;
  onDelete(entry: MonthEntry): void;
}

export function PersonalDateDialog({ open, day, editing, onClose, onDelete }: PersonalDateDialogProps) {
  const changes = usePersonalDateChanges();
  const [title, setTitle] = useState('');
  const [emoji, setEmoji] = useState<string | null>(null);
  const [reoccur, setReoccur] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!open) return;
    setTitle(editing?.title ?? '');
    setEmoji(editing?.emoji ?? null);
    setReoccur(editing?.reoccur ?? false);
    setError(null);
  }, [open, editing]);

  const submit = () => {
    if (changes.saving) return;
    if (title.trim() === '') return setError(text.personalTitleRequired);
    if (!emoji) return setError(text.personalEmojiRequired);
    changes.save(editing?.id ?? null, { title: title.trim(), reoccur, description: null, emoji, ...dateForms(day) }, onClose);
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogContent dir="rtl">
        <DialogHeader>
          <DialogTitle>{jalaliLongDay(day)}</DialogTitle>
          <DialogDescription>{editing ? text.personalEdit : text.personalNew}</DialogDescription>
        </DialogHeader>
        <div className="flex flex-col gap-4">
          <div role="radiogroup" aria-label={text.emojiLabel} className="grid max-h-48 grid-cols-9 gap-1 overflow-y-auto">
            {PERSONAL_EMOJI.map((choice) => (
              <button
                key={choice}
                type="button"
                role="radio"
                aria-checked={emoji === choice}
                aria-label={choice}
                onClick={() => (setEmoji(choice), setError(null))}
                className={cn('flex aspect-square items-center justify-center rounded-md hover:bg-accent', emoji === choice && 'bg-primary/15 ring-2 ring-primary')}
              >
                <EmojiRenderer emoji={choice} size={20} decorative />
              </button>
            ))}
          </div>
          <div className="flex flex-col gap-2">
            <Label htmlFor="personal-date-title">{text.personalTitleLabel}</Label>
            <Input
              id="personal-date-title"
              value={title}
              maxLength={TITLE_MAX}
              placeholder={text.personalTitlePlaceholder}
              onChange={(event) => (setTitle(event.target.value), setError(null))}
              onKeyDown={(event) => event.key === 'Enter' && (event.preventDefault(), submit())}
            />
          </div>
          <label className="flex items-center justify-between gap-2 text-sm">
            {text.yearlyLabel}
            <Switch checked={reoccur} onCheckedChange={setReoccur} aria-label={text.yearlyLabel} />
          </label>
          {error && <p className="text-sm text-destructive">{error}</p>}
        </div>
        <DialogFooter>
          {editing && (
            <Button variant="destructive" className="me-auto" onClick={() => (onClose(), onDelete(editing))}>
              {text.delete}
            </Button>
          )}
          <Button variant="outline" onClick={onClose}>
            {text.cancel}
          </Button>
          <Button onClick={submit} disabled={changes.saving || title.trim() === '' || !emoji}>
            {editing ? text.saveChanges : text.personalSubmitAdd}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
