import { useCallback, useLayoutEffect, useRef, type ComponentProps } from 'react';
import { cn } from './cn';
import { assignRef } from './refs';

/** A multi-line field that grows with its content from its minimum height. */
export function Textarea({ className, onInput, ref, value, ...props }: ComponentProps<'textarea'>) {
  const element = useRef<HTMLTextAreaElement | null>(null);

  const fit = useCallback(() => {
    const area = element.current;
    if (!area) return;
    area.style.height = 'auto';
    area.style.height = `${area.scrollHeight}px`;
  }, []);

  useLayoutEffect(fit, [fit, value]);

  const setRef = useCallback(
    (node: HTMLTextAreaElement | null) => {
      element.current = node;
      assignRef(ref, node);
    },
    [ref],
  );

  return (
    <textarea
      data-slot="textarea"
      ref={setRef}
      value={value}
      onInput={(event) => {
        fit();
        onInput?.(event);
      }}
      className={cn(
        'flex min-h-16 w-full resize-none overflow-hidden rounded-md border border-input bg-transparent px-3 py-2 text-base shadow-xs outline-none transition-[color,box-shadow] placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50 disabled:cursor-not-allowed disabled:opacity-50 aria-invalid:border-destructive aria-invalid:ring-destructive/20 md:text-sm dark:bg-input/30',
        className,
      )}
      {...props}
    />
  );
}
