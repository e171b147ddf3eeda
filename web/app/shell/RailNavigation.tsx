// One button per rail item inside the "quick access" navigation, vertical in the wide rail and
// horizontal in the small-screen sheet's footer.
import { IconLoader2 } from '@tabler/icons-react';
import { useLocation, useNavigate } from 'react-router';
import { cn } from '../kit/cn';
import { Tooltip, TooltipContent, TooltipTrigger } from '../kit/tooltip';
import { formatBadgeCount } from '../format/digits';
import { shellMessages } from './messages';
import { railItems, railToneClasses, type RailItem } from './rail-items';
import { useRailStatus, type RailStatus } from './rail-status';
import type { RailDensity } from './rail-density';

export interface RailNavigationProps {
  orientation: 'vertical' | 'horizontal';
  // The stored density; the horizontal rail is always compact.
  density?: RailDensity;
  onAction?: () => void;
}

function badgeCount(item: RailItem, status: RailStatus): number {
  if (item.key === 'chat') return status.chatUnread;
  if (item.key === 'messages') return status.mailUnread;
  return 0;
}

export function RailNavigation({ orientation, density = 'expanded', onAction }: RailNavigationProps) {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const status = useRailStatus();
  const compact = orientation === 'horizontal' || density === 'compact';

  return (
    <nav aria-label={shellMessages.quickAccess} data-orientation={orientation}>
      <ul className={cn('flex gap-1', orientation === 'vertical' ? 'flex-col items-stretch' : 'flex-row flex-wrap justify-center')}>
        {railItems.map((item) => {
          const active = item.isActive(pathname);
          const badge = formatBadgeCount(badgeCount(item, status));
          const ItemIcon = item.icon;
          const tone = railToneClasses[item.tone];
          const busy = item.key === 'files' && status.uploadsActive;
          const button = (
            <button
              type="button"
              aria-current={active ? 'page' : undefined}
              aria-label={compact ? item.label : undefined}
              data-rail-item={item.key}
              data-active={active || undefined}
              onClick={() => {
                void navigate(item.target);
                onAction?.();
              }}
              className={cn(
                'relative flex flex-col items-center justify-center gap-1 rounded-xl text-muted-foreground transition-colors',
                'focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none',
                compact ? 'size-10' : 'min-w-14 px-2 py-2',
                active ? tone.active : tone.hover,
              )}
            >
              {busy ? (
                <IconLoader2 className="size-5 animate-spin" aria-hidden="true" />
              ) : (
                <ItemIcon className="size-5" aria-hidden="true" />
              )}
              {!compact && <span className="text-[11px] leading-none whitespace-nowrap">{item.label}</span>}
              {badge !== null && (
                <span
                  dir="ltr"
                  data-slot="rail-badge"
                  className="absolute -top-1 -end-1 min-w-5 rounded-full bg-red-500 px-1 text-center text-[10px] leading-5 font-bold text-white"
                >
                  {badge}
                </span>
              )}
            </button>
          );
          return (
            <li key={item.key}>
              {compact ? (
                <Tooltip>
                  <TooltipTrigger asChild>{button}</TooltipTrigger>
                  <TooltipContent side={orientation === 'vertical' ? 'left' : 'top'}>{item.label}</TooltipContent>
                </Tooltip>
              ) : (
                button
              )}
            </li>
          );
        })}
      </ul>
    </nav>
  );
}
