// The request box: the text, one button per area and the add or stop button.
import { ArrowUp, Square } from 'lucide-react';
import type { KeyboardEvent, RefObject } from 'react';
import { Button } from '../kit/button';
import { cn } from '../kit/cn';
import { Tooltip, TooltipContent, TooltipTrigger } from '../kit/tooltip';
import { railToneClasses } from '../shell/rail-items';
import { assistantMessages as text } from './messages';
import { ASSISTANT_AREA_KEYS, assistantArea, type AssistantJobType } from './presets';

const AREA_TOOLTIP_DELAY_MS = 400;

export interface AssistantComposerProps {
  prompt: string;
  onPromptChange(prompt: string): void;
  area: AssistantJobType;
  onAreaChange(area: AssistantJobType): void;
  busy: boolean;
  onSubmit(): void;
  onStop(): void;
  textBox: RefObject<HTMLTextAreaElement | null>;
}

export function AssistantComposer({ prompt, onPromptChange, area, onAreaChange, busy, onSubmit, onStop, textBox }: AssistantComposerProps) {
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    onSubmit();
  };
  return (
    <div className="flex flex-col gap-2 rounded-2xl border bg-card p-3 shadow-sm">
      <textarea
        ref={textBox}
        dir="rtl"
        rows={1}
        aria-label={text.promptLabel}
        placeholder={text.promptPlaceholder}
        value={prompt}
        onChange={(event) => onPromptChange(event.target.value)}
        onKeyDown={onKeyDown}
        className="max-h-[200px] min-h-6 w-full resize-none bg-transparent text-sm outline-none placeholder:text-muted-foreground"
      />
      <div className="flex items-center gap-1">
        {ASSISTANT_AREA_KEYS.map((key) => {
          const item = assistantArea(key);
          const Icon = item.icon;
          const pressed = key === area;
          return (
            <Tooltip key={key} delayDuration={AREA_TOOLTIP_DELAY_MS}>
              <TooltipTrigger asChild>
                <button
                  type="button"
                  aria-label={item.label}
                  aria-pressed={pressed}
                  onClick={() => onAreaChange(key)}
                  className={cn('flex size-8 items-center justify-center rounded-lg text-muted-foreground transition-colors', pressed ? railToneClasses[item.tone].active : railToneClasses[item.tone].hover)}
                >
                  <Icon className="size-4" aria-hidden="true" />
                </button>
              </TooltipTrigger>
              <TooltipContent>{item.label}</TooltipContent>
            </Tooltip>
          );
        })}
        <span className="flex-1" />
        {busy ? (
          <Button size="sm" variant="outline" onClick={onStop}>
            <Square aria-hidden="true" />
            {text.stop}
          </Button>
        ) : (
          <Button size="sm" onClick={onSubmit} disabled={prompt.trim() === ''}>
            <ArrowUp aria-hidden="true" />
            {text.enqueue}
          </Button>
        )}
      </div>
    </div>
  );
}
