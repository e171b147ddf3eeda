// The editor toolbar's small parts: the bar (arrow keys move between its enabled buttons), its
// groups and separators, and the button with a tooltip of its label and shortcut key caps.
import { Tooltip } from 'radix-ui';
import { useRef, type ComponentProps, type KeyboardEvent, type ReactNode } from 'react';
import { cn } from '../kit/cn';
import { shortcutKeyCaps } from './shortcut-keys';

export function Toolbar({ className, children, variant = 'fixed', ...props }: ComponentProps<'div'> & { variant?: 'fixed' | 'floating' }) {
  const bar = useRef<HTMLDivElement>(null);
  function move(event: KeyboardEvent<HTMLDivElement>) {
    const step = { ArrowLeft: 1, ArrowRight: -1, Home: -Infinity, End: Infinity }[event.key];
    if (step === undefined || !bar.current) return;
    const buttons = Array.from(bar.current.querySelectorAll<HTMLButtonElement>('button:not(:disabled)'));
    if (buttons.length === 0) return;
    event.preventDefault();
    const current = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const next = Number.isFinite(step) ? (current + step + buttons.length) % buttons.length : step < 0 ? 0 : buttons.length - 1;
    for (const button of buttons) button.removeAttribute('data-focus-visible');
    buttons[next]?.setAttribute('data-focus-visible', 'true');
    buttons[next]?.focus();
  }
  return (
    <Tooltip.Provider delayDuration={200}>
      <div
        ref={bar}
        role="toolbar"
        aria-label="toolbar"
        data-variant={variant}
        dir="rtl"
        onKeyDown={move}
        className={cn('flex flex-wrap items-center gap-1 border-b bg-background px-2 py-1', className)}
        {...props}
      >
        {children}
      </div>
    </Tooltip.Provider>
  );
}

export function ToolbarGroup({ className, ...props }: ComponentProps<'div'>) {
  return <div role="group" className={cn('flex items-center gap-0.5', className)} {...props} />;
}

export function ToolbarSeparator() {
  return <div role="separator" aria-orientation="vertical" className="mx-1 h-5 w-px shrink-0 bg-border" />;
}

export function ToolbarSpacer() {
  return <div className="flex-1" />;
}

export interface EditorButtonProps extends ComponentProps<'button'> {
  tooltip?: string;
  shortcut?: string;
  active?: boolean;
  children?: ReactNode;
}

export function EditorButton({ tooltip, shortcut, active = false, className, children, ...props }: EditorButtonProps) {
  const button = (
    <button
      type="button"
      data-active-state={active ? 'on' : 'off'}
      aria-pressed={props['aria-haspopup'] ? undefined : active}
      className={cn(
        'inline-flex h-8 min-w-8 shrink-0 items-center justify-center gap-1 rounded-md px-1.5 text-sm text-foreground/80 hover:bg-accent disabled:pointer-events-none disabled:opacity-40 data-[active-state=on]:bg-accent data-[active-state=on]:text-primary data-[focus-visible=true]:ring-2 data-[focus-visible=true]:ring-ring/50 [&_svg]:size-4',
        className,
      )}
      {...(tooltip ? { 'aria-label': props['aria-label'] ?? tooltip } : { dir: 'rtl' })}
      {...props}
    >
      {children}
    </button>
  );
  if (!tooltip) return button;
  return (
    <Tooltip.Root>
      <Tooltip.Trigger asChild>{button}</Tooltip.Trigger>
      <Tooltip.Portal>
        <Tooltip.Content sideOffset={4} className="z-50 flex items-center gap-2 rounded-md bg-foreground px-2 py-1 text-xs text-background">
          <span>{tooltip}</span>
          {shortcut && (
            <span className="flex items-center gap-0.5" dir="ltr">
              {shortcutKeyCaps(shortcut).map((key, index) => (
                <span key={index} className="flex items-center gap-0.5">
                  {index > 0 && <span>+</span>}
                  <kbd className="rounded border border-background/30 px-1 font-sans">{key}</kbd>
                </span>
              ))}
            </span>
          )}
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
  );
}
