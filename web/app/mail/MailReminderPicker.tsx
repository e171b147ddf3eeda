// The reminder button of the action bar: a summary of the set reminder, or the editor with the
// presets, a Jalali day and a clock time, repetition and advance notice.
import { useQueryClient } from '@tanstack/react-query';
import { IconClock } from '@tabler/icons-react';
import { useState } from 'react';
import { toast } from 'sonner';
import { apiErrorMessage, apiErrorProblem } from '../api/api-errors';
import { loggableError } from '../api/loggable-error';
import { formatFaPattern } from '../format/dates';
import { toPersianDigits } from '../format/digits';
import { Button } from '../kit/button';
import { cn } from '../kit/cn';
import { Input } from '../kit/input';
import { Popover, PopoverContent, PopoverTrigger } from '../kit/popover';
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '../kit/select';
import { CalendarJalaliLazy as CalendarJalali } from './CalendarJalaliLazy';
import { mergeIntoMessage, reminderChange } from './mail-cache';
import { REMIND_REPEATS, type MailRecord, type RemindRepeat } from './mail-contracts';
import { clearMailReminder, setMailReminder } from './mail-endpoints';
import { browserTimeZone, checkReminder, presetTime, REMINDER_PRESETS, type ReminderPreset } from './mail-reminders';
import { mailMessages, reminderMessages as text, repeatLabels } from './messages';

const PRESET_LABELS: Record<ReminderPreset, string> = {
  later_today: text.laterToday,
  tomorrow: text.tomorrow,
  this_weekend: text.thisWeekend,
  next_week: text.nextWeek,
};
const NO_REPEAT = 'none';

const failureText = (error: unknown, fallback: string) => (apiErrorProblem(error) ? apiErrorMessage(error) : fallback);

export function MailReminderPicker({ message, disabled }: { message: MailRecord | null; disabled?: boolean }) {
  const client = useQueryClient();
  const [open, setOpen] = useState(false);
  const [editing, setEditing] = useState(false);
  const [preset, setPreset] = useState<ReminderPreset | null>(null);
  const [day, setDay] = useState<Date | null>(null);
  const [time, setTime] = useState('');
  const [repeat, setRepeat] = useState<RemindRepeat>(null);
  const [advance, setAdvance] = useState('0');
  const [busy, setBusy] = useState(false);
  const now = new Date();
  const presets = REMINDER_PRESETS.map((value) => ({ value, at: presetTime(value, now) }));

  const clearInputs = () => {
    setPreset(null);
    setDay(null);
    setTime('');
    setRepeat(null);
    setAdvance('0');
  };
  const showSummary = !!message?.remindAt && !editing;

  const submit = async () => {
    const check = checkReminder({ messageId: message?.id ?? null, preset, day, time, repeat, advance }, new Date(), browserTimeZone());
    if (!check.ok) return void toast.error(check.error);
    setBusy(true);
    try {
      const answer = await setMailReminder.request(message!.id, check.request);
      mergeIntoMessage(client, message!.id, reminderChange(answer));
      toast.success(text.setToast);
      setOpen(false);
      clearInputs();
    } catch (error) {
      console.error('Error setting reminder:', loggableError(error));
      toast.error(failureText(error, text.setFailed));
    } finally {
      setBusy(false);
    }
  };
  const clear = async () => {
    if (!message) return;
    setBusy(true);
    try {
      await clearMailReminder.request(message.id);
      mergeIntoMessage(client, message.id, reminderChange(null));
      toast.success(text.clearedToast);
      setOpen(false);
    } catch (error) {
      toast.error(failureText(error, text.clearFailed));
    } finally {
      setBusy(false);
    }
  };
  const edit = () => {
    if (!message?.remindAt) return;
    const at = new Date(message.remindAt);
    setPreset(null);
    setDay(new Date(at.getFullYear(), at.getMonth(), at.getDate()));
    setTime(`${String(at.getHours()).padStart(2, '0')}:${String(at.getMinutes()).padStart(2, '0')}`);
    setRepeat(message.remindRepeat);
    setAdvance(String(message.notifyBeforeMinutes));
    setEditing(true);
  };

  return (
    <Popover
      open={open}
      onOpenChange={(next) => {
        if (next) {
          setEditing(false);
          setAdvance(String(message?.notifyBeforeMinutes ?? 0));
        }
        setOpen(next);
      }}
    >
      <PopoverTrigger asChild>
        <Button type="button" variant="ghost" size="icon" aria-label={text.button} title={text.button} disabled={disabled}>
          <IconClock className={cn(message?.remindAt && 'text-primary')} aria-hidden="true" />
        </Button>
      </PopoverTrigger>
      <PopoverContent dir="rtl" className="flex max-h-(--radix-popover-content-available-height) w-80 flex-col gap-3 overflow-y-auto">
        {showSummary ? (
          <>
            <p className="font-bold">{text.summaryTitle}</p>
            <p className="text-sm text-muted-foreground">{text.summaryText}</p>
            <p className="text-sm">
              {text.summaryDate}: {formatFaPattern(message.remindAt, mailMessages.fullDatePattern)}
            </p>
            {message.remindRepeat ? (
              <p className="text-sm">
                {text.summaryRepeat}: {repeatLabels[message.remindRepeat]}
              </p>
            ) : (
              <p className="text-sm">{repeatLabels.none}</p>
            )}
            <p className="text-sm">{text.summaryAdvance(toPersianDigits(message.notifyBeforeMinutes))}</p>
            <div className="flex gap-2">
              <Button type="button" variant="outline" onClick={edit} disabled={busy}>
                {text.edit}
              </Button>
              <Button type="button" variant="destructive" onClick={() => void clear()} disabled={busy}>
                {text.clear}
              </Button>
            </div>
          </>
        ) : (
          <>
            <p className="text-sm font-bold">{text.until}</p>
            <div className="flex flex-col gap-1" role="radiogroup" aria-label={text.until}>
              {presets.map(({ value, at }) => (
                <button
                  key={value}
                  type="button"
                  role="radio"
                  aria-checked={preset === value}
                  className={cn('flex justify-between rounded-md px-2 py-1 text-sm hover:bg-accent', preset === value && 'bg-accent')}
                  onClick={() => {
                    setPreset(value);
                    setDay(null);
                    setTime('');
                  }}
                >
                  <span>{PRESET_LABELS[value]}</span>
                  <span className="text-muted-foreground">{formatFaPattern(at, text.presetPattern)}</span>
                </button>
              ))}
            </div>
            <label className="text-sm font-medium">{text.repeat}</label>
            <Select value={repeat ?? NO_REPEAT} onValueChange={(value) => setRepeat(value === NO_REPEAT ? null : (value as RemindRepeat))}>
              <SelectTrigger aria-label={text.repeat}>
                <SelectValue placeholder={repeatLabels.none} />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value={NO_REPEAT}>{repeatLabels.none}</SelectItem>
                {REMIND_REPEATS.map((value) => (
                  <SelectItem key={value} value={value}>
                    {repeatLabels[value]}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
            <label className="text-sm font-medium" htmlFor="reminder-advance">
              {text.advanceLabel}
            </label>
            <Input id="reminder-advance" type="number" min={0} max={4320} step={1} value={advance} onChange={(event) => setAdvance(event.target.value)} />
            <p className="text-xs text-muted-foreground">{text.advanceHelp}</p>
            <p className="text-sm font-bold">{text.pickDayAndTime}</p>
            <CalendarJalali
              mode="single"
              selected={day ?? undefined}
              onSelect={(picked) => {
                setDay(picked ?? null);
                if (picked) setPreset(null);
              }}
            />
            {day && (
              <>
                <label className="text-sm" htmlFor="reminder-time">
                  {text.timeLabel}
                </label>
                <Input
                  id="reminder-time"
                  dir="ltr"
                  placeholder="HH:mm"
                  value={time}
                  onChange={(event) => setTime(event.target.value)}
                  onKeyDown={(event) => event.key === 'Enter' && void submit()}
                />
              </>
            )}
            <Button type="button" disabled={busy || !(preset || (day && time))} onClick={() => void submit()}>
              {text.submit}
            </Button>
          </>
        )}
      </PopoverContent>
    </Popover>
  );
}
