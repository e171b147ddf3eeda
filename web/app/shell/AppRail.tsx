// The fixed rail at the right edge of wide windows: the quick-access items at the top, the user
// menu at the bottom and the density toggle at the bottom-left corner. It reports its own width
// so that the panel layout keeps exactly that much room free.
import { IconLayoutSidebarRightCollapse, IconLayoutSidebarRightExpand } from '@tabler/icons-react';
import { useLayoutEffect, useRef } from 'react';
import { cn } from '../kit/cn';
import { Tooltip, TooltipContent, TooltipTrigger } from '../kit/tooltip';
import { UserMenu } from '../user-menu/UserMenu';
import { shellMessages } from './messages';
import { RailNavigation } from './RailNavigation';
import type { RailDensity } from './rail-density';

export interface AppRailProps {
  density: RailDensity;
  onToggleDensity: () => void;
  onMeasure: (widthPx: number) => void;
}

export function AppRail({ density, onToggleDensity, onMeasure }: AppRailProps) {
  const ref = useRef<HTMLElement>(null);
  const report = useRef(onMeasure);
  report.current = onMeasure;

  // Measured after every density change and whenever the size changes (the width animates).
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const measure = () => report.current(Math.ceil(element.getBoundingClientRect().width));
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [density]);

  const expanded = density === 'expanded';
  const toggleLabel = expanded ? shellMessages.compact : shellMessages.expanded;
  const ToggleIcon = expanded ? IconLayoutSidebarRightCollapse : IconLayoutSidebarRightExpand;

  return (
    <aside
      ref={ref}
      data-slot="app-rail"
      data-density={density}
      className={cn(
        'fixed inset-y-0 right-0 z-20 flex flex-col items-center gap-2 border-l bg-sidebar py-3 transition-[width] duration-200 ease-out motion-reduce:transition-none',
        expanded ? 'w-max px-2' : 'w-16',
      )}
    >
      <div className="flex-1 overflow-y-auto">
        <RailNavigation orientation="vertical" density={density} />
      </div>
      <UserMenu variant="rail" />
      <Tooltip>
        <TooltipTrigger asChild>
          <button
            type="button"
            // A toggle of the expanded rail: its name is that state, pressed while it holds.
            aria-label={shellMessages.expanded}
            aria-pressed={expanded}
            onClick={onToggleDensity}
            className="absolute bottom-1 left-1 flex size-5 items-center justify-center rounded-full border bg-background text-muted-foreground shadow-sm hover:text-foreground"
          >
            <ToggleIcon className="size-3" aria-hidden="true" />
          </button>
        </TooltipTrigger>
        <TooltipContent side="left">{toggleLabel}</TooltipContent>
      </Tooltip>
    </aside>
  );
}
