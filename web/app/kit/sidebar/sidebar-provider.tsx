import { createContext, useCallback, useContext, useMemo, useRef, useState, type ComponentProps, type CSSProperties } from 'react';
import { cn } from '../cn';
import { TooltipProvider } from '../tooltip';
import { useIsMobile } from '../use-is-mobile';

export type SidebarState = 'expanded' | 'collapsed';
type OpenUpdate = boolean | ((open: boolean) => boolean);

export type SidebarContextValue = {
  state: SidebarState;
  open: boolean;
  setOpen: (value: OpenUpdate) => void;
  isMobile: boolean;
  openMobile: boolean;
  setOpenMobile: (value: OpenUpdate) => void;
  toggleSidebar: () => void;
  /** The element that had focus when the mobile sheet was last opened. */
  focusBeforeMobileOpen: { current: Element | null };
};

const SidebarContext = createContext<SidebarContextValue | null>(null);

export function useSidebar(): SidebarContextValue {
  const context = useContext(SidebarContext);
  if (!context) throw new Error('useSidebar must be used within a SidebarProvider.');
  return context;
}

export const SIDEBAR_WIDTH = '12rem';
export const SIDEBAR_WIDTH_ICON = '3rem';
export const SIDEBAR_WIDTH_MOBILE = '18rem';

export type SidebarProviderProps = ComponentProps<'div'> & {
  defaultOpen?: boolean;
  open?: boolean;
  /** When given, the caller owns the open state and the provider only reports changes. */
  onOpenChange?: (open: boolean) => void;
};

export function SidebarProvider({
  defaultOpen = true,
  open: openProp,
  onOpenChange,
  className,
  style,
  children,
  ...props
}: SidebarProviderProps) {
  const isMobile = useIsMobile();
  const [openMobile, setOpenMobileState] = useState(false);
  const [ownOpen, setOwnOpen] = useState(defaultOpen);
  const open = openProp ?? ownOpen;
  const focusBeforeMobileOpen = useRef<Element | null>(null);

  const setOpen = useCallback(
    (value: OpenUpdate) => {
      const next = typeof value === 'function' ? value(open) : value;
      if (onOpenChange) onOpenChange(next);
      else setOwnOpen(next);
    },
    [onOpenChange, open],
  );

  const setOpenMobile = useCallback(
    (value: OpenUpdate) => {
      const next = typeof value === 'function' ? value(openMobile) : value;
      if (next && !openMobile) focusBeforeMobileOpen.current = document.activeElement;
      setOpenMobileState(next);
    },
    [openMobile],
  );

  const toggleSidebar = useCallback(() => {
    if (isMobile) setOpenMobile((current) => !current);
    else setOpen((current) => !current);
  }, [isMobile, setOpen, setOpenMobile]);

  const value = useMemo<SidebarContextValue>(
    () => ({
      state: open ? 'expanded' : 'collapsed',
      open,
      setOpen,
      isMobile,
      openMobile,
      setOpenMobile,
      toggleSidebar,
      focusBeforeMobileOpen,
    }),
    [open, setOpen, isMobile, openMobile, setOpenMobile, toggleSidebar],
  );

  return (
    <SidebarContext.Provider value={value}>
      <TooltipProvider delayDuration={0}>
        <div
          data-slot="sidebar-wrapper"
          data-sidebar="wrapper"
          style={{ '--sidebar-width': SIDEBAR_WIDTH, '--sidebar-width-icon': SIDEBAR_WIDTH_ICON, ...style } as CSSProperties}
          className={cn('group/sidebar-wrapper flex min-h-svh w-full has-data-[variant=inset]:bg-sidebar', className)}
          {...props}
        >
          {children}
        </div>
      </TooltipProvider>
    </SidebarContext.Provider>
  );
}
