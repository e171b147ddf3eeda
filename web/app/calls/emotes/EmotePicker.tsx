// A button that opens the ten emote choices above it.
import { IconMoodSmile } from '@tabler/icons-react';
import { useState } from 'react';
import { EmojiRenderer } from '../../emoji/EmojiRenderer';
import { cn } from '../../kit/cn';
import { Popover, PopoverContent, PopoverTrigger } from '../../kit/popover';
import { Tooltip, TooltipContent, TooltipTrigger } from '../../kit/tooltip';
import { callMessages } from '../messages';
import { emoteChoices, type Emote } from './emote-rules';

export function EmotePicker({ size = 'md', onSelect }: { size?: 'md' | 'lg'; onSelect(emoji: Emote): void }) {
  const [open, setOpen] = useState(false);
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <Tooltip>
        <TooltipTrigger asChild>
          <PopoverTrigger
            aria-label={callMessages.sendEmote}
            className={cn('grid shrink-0 place-items-center rounded-full text-[var(--call-stage-ink)] hover:bg-[var(--call-stage-plate)]', size === 'lg' ? 'size-12' : 'size-10')}
          >
            <IconMoodSmile aria-hidden />
          </PopoverTrigger>
        </TooltipTrigger>
        <TooltipContent>{callMessages.sendEmote}</TooltipContent>
      </Tooltip>
      <PopoverContent side="top" align="center" className="flex w-auto flex-wrap justify-center gap-1 p-2" style={{ maxWidth: '14rem' }}>
        {emoteChoices.map((emoji) => (
          <button
            key={emoji}
            type="button"
            aria-label={emoji}
            className="grid size-9 place-items-center rounded-md hover:bg-accent"
            onClick={() => {
              onSelect(emoji);
              setOpen(false);
            }}
          >
            <EmojiRenderer emoji={emoji} size={24} decorative />
          </button>
        ))}
      </PopoverContent>
    </Popover>
  );
}
