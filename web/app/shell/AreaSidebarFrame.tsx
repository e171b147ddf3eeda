// The frame every area's side-panel content renders itself in. On small screens the panel is a
// sheet: following a link or pressing an element marked data-close-sheet closes it, and its
// footer carries the rail and the user menu.
import type { MouseEvent, ReactNode } from 'react';
import { cn } from '../kit/cn';
import { SidebarContent, SidebarFooter, SidebarScrollBody, SidebarStickyHeader } from '../kit/sidebar/sidebar';
import { useSidebar } from '../kit/sidebar/sidebar-provider';
import { UserMenu } from '../user-menu/UserMenu';
import { RailNavigation } from './RailNavigation';

export interface AreaSidebarFrameProps {
  children?: ReactNode;
  stickyHeader?: ReactNode;
  stickyHeaderClassName?: string;
  bodyClassName?: string;
}

export function closesSheet(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return target.closest('a[href], [data-close-sheet]') !== null;
}

export function AreaSidebarFrame({ children, stickyHeader, stickyHeaderClassName, bodyClassName }: AreaSidebarFrameProps) {
  const { isMobile, setOpenMobile } = useSidebar();
  // Seen while capturing, so the page's own handler still runs after the sheet starts closing.
  const onClickCapture = (event: MouseEvent) => {
    if (isMobile && closesSheet(event.target)) setOpenMobile(false);
  };

  return (
    <>
      <SidebarContent onClickCapture={onClickCapture} data-slot="area-sidebar-frame">
        {stickyHeader !== undefined && <SidebarStickyHeader className={stickyHeaderClassName}>{stickyHeader}</SidebarStickyHeader>}
        <SidebarScrollBody className={cn('flex-1', bodyClassName)}>{children}</SidebarScrollBody>
      </SidebarContent>
      {isMobile && (
        <SidebarFooter className="gap-3 border-t">
          <RailNavigation orientation="horizontal" onAction={() => setOpenMobile(false)} />
          <UserMenu variant="sidebar" />
        </SidebarFooter>
      )}
    </>
  );
}
