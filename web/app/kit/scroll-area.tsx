import { ScrollArea as ScrollAreaPrimitive } from 'radix-ui';
import type { ComponentProps } from 'react';
import { cn } from './cn';

export type ScrollAreaProps = ComponentProps<typeof ScrollAreaPrimitive.Root> & {
  viewportClassName?: string;
  scrollbarClassName?: string;
  /**
   * The bar hugs the physical right edge: the area is laid out left to right with visible
   * overflow and a narrow bar; callers set the direction of their content themselves.
   */
  edge?: boolean;
};

export function ScrollArea({ className, children, viewportClassName, scrollbarClassName, edge = false, dir, ...props }: ScrollAreaProps) {
  return (
    <ScrollAreaPrimitive.Root
      data-slot="scroll-area"
      dir={dir ?? (edge ? 'ltr' : 'rtl')}
      className={cn('relative', edge ? 'overflow-visible' : 'overflow-hidden', className)}
      {...props}
    >
      <ScrollAreaPrimitive.Viewport
        data-slot="scroll-area-viewport"
        className={cn(
          'size-full rounded-[inherit] outline-none transition-[color,box-shadow] focus-visible:outline-1 focus-visible:ring-[3px] focus-visible:ring-ring/50',
          viewportClassName,
        )}
      >
        {children}
      </ScrollAreaPrimitive.Viewport>
      <ScrollBar edge={edge} className={scrollbarClassName} />
      <ScrollAreaPrimitive.Corner />
    </ScrollAreaPrimitive.Root>
  );
}

function ScrollBar({
  className,
  orientation = 'vertical',
  edge,
  ...props
}: ComponentProps<typeof ScrollAreaPrimitive.ScrollAreaScrollbar> & { edge: boolean }) {
  return (
    <ScrollAreaPrimitive.ScrollAreaScrollbar
      data-slot="scroll-area-scrollbar"
      orientation={orientation}
      className={cn(
        'flex touch-none select-none p-px transition-colors',
        orientation === 'vertical' && (edge ? 'h-full w-1.5' : 'h-full w-2.5 border-s border-s-transparent'),
        orientation === 'horizontal' && (edge ? 'h-1.5 flex-col' : 'h-2.5 flex-col border-t border-t-transparent'),
        className,
      )}
      {...props}
    >
      <ScrollAreaPrimitive.ScrollAreaThumb data-slot="scroll-area-thumb" className="relative flex-1 rounded-full bg-border" />
    </ScrollAreaPrimitive.ScrollAreaScrollbar>
  );
}
