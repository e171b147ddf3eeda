// The clock beside a message that has a reminder; hovering or clicking shows when it is due.
import { IconClock } from '@tabler/icons-react';
import { useState } from 'react';
import { formatFaPattern } from '../format/dates';
import { Popover, PopoverContent, PopoverTrigger } from '../kit/popover';
import type { RemindRepeat } from './mail-contracts';
import { mailMessages as text, repeatLabels } from './messages';

export function ReminderBadge({ remindAt, repeat }: { remindAt: string; repeat: RemindRepeat }) {
  const [open, setOpen] = useState(false);
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <span
          role="img"
          aria-label={text.activeReminder}
          onMouseEnter={() => setOpen(true)}
          onMouseLeave={() => setOpen(false)}
          onClick={(event) => {
            event.stopPropagation();
            setOpen(true);
          }}
        >
          <IconClock className="size-4 text-primary" aria-hidden="true" />
        </span>
      </PopoverTrigger>
      <PopoverContent className="w-auto text-sm" onOpenAutoFocus={(event) => event.preventDefault()}>
        <p className="font-medium">{text.activeReminder}</p>
        <p>{formatFaPattern(remindAt, text.fullDatePattern)}</p>
        <p className="text-muted-foreground">{repeatLabels[repeat ?? 'none']}</p>
      </PopoverContent>
    </Popover>
  );
}
