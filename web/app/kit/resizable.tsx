import { GripVerticalIcon } from 'lucide-react';
import { useRef, type ComponentProps } from 'react';
import { Group, Panel, Separator, type Layout } from 'react-resizable-panels';
import { cn } from './cn';

type SizeProp = number | undefined;

/** The pane sizes (percentages) in the order the panes stand in the group. */
export function layoutInPaneOrder(group: HTMLElement | null, layout: Layout): number[] {
  if (!group) return Object.values(layout);
  const sizes: number[] = [];
  for (const child of Array.from(group.children)) {
    if (!child.hasAttribute('data-panel')) continue;
    const size = layout[child.id];
    if (size !== undefined) sizes.push(size);
  }
  return sizes;
}

export type ResizablePanelGroupProps = Omit<ComponentProps<typeof Group>, 'orientation' | 'onLayoutChange' | 'onLayoutChanged'> & {
  direction?: 'horizontal' | 'vertical';
  /** Every change of the layout, as the pane sizes in pane order. */
  onLayout?: (sizes: number[]) => void;
};

export function ResizablePanelGroup({ className, direction = 'horizontal', onLayout, ...props }: ResizablePanelGroupProps) {
  const element = useRef<HTMLDivElement | null>(null);
  return (
    <Group
      orientation={direction}
      elementRef={element}
      onLayoutChange={onLayout && ((layout) => onLayout(layoutInPaneOrder(element.current, layout)))}
      data-direction={direction}
      className={cn('flex size-full data-[direction=vertical]:flex-col', className)}
      {...props}
    />
  );
}

const percent = (size: SizeProp) => (size === undefined ? undefined : `${size}%`);

export type ResizablePanelProps = Omit<ComponentProps<typeof Panel>, 'defaultSize' | 'minSize' | 'maxSize'> & {
  /** Sizes in percent of the group, as `onLayout` reports them. */
  defaultSize?: number;
  minSize?: number;
  maxSize?: number;
  /** A lower bound in pixels, instead of `minSize`. */
  minPixels?: number;
};

export function ResizablePanel({ defaultSize, minSize, maxSize, minPixels, ...props }: ResizablePanelProps) {
  return <Panel defaultSize={percent(defaultSize)} minSize={minPixels ?? percent(minSize)} maxSize={percent(maxSize)} {...props} />;
}

export function ResizableHandle({ withHandle, className, ...props }: ComponentProps<typeof Separator> & { withHandle?: boolean }) {
  return (
    <Separator
      className={cn(
        'relative flex w-px items-center justify-center bg-border after:absolute after:inset-y-0 after:left-1/2 after:w-1 after:-translate-x-1/2 focus-visible:outline-hidden focus-visible:ring-1 focus-visible:ring-ring focus-visible:ring-offset-1 aria-[orientation=horizontal]:h-px aria-[orientation=horizontal]:w-full',
        className,
      )}
      {...props}
    >
      {withHandle && (
        <div className="z-10 flex h-4 w-3 items-center justify-center rounded-xs border bg-border">
          <GripVerticalIcon className="size-2.5" aria-hidden="true" />
        </div>
      )}
    </Separator>
  );
}
