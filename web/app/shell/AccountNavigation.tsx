// The account pages' navigation: the side-panel form with its back link and grouped items, or
// the plain list of the small-screen sheet. Administrator items show only to administrators.
import { IconArrowRight } from '@tabler/icons-react';
import { Link, useLocation } from 'react-router';
import { cn } from '../kit/cn';
import { ScrollArea } from '../kit/scroll-area';
import { SidebarContent, SidebarFooter, SidebarGroup, SidebarGroupContent, SidebarGroupLabel } from '../kit/sidebar/sidebar';
import { SidebarMenu, SidebarMenuButton, SidebarMenuItem } from '../kit/sidebar/sidebar-menu';
import { useAuth } from '../session/auth-context';
import { UserMenu } from '../user-menu/UserMenu';
import { isAccountItemActive, visibleAccountItems, type AccountNavItem } from './account-nav-items';
import { shellMessages } from './messages';

export interface AccountNavigationProps {
  navItems: readonly AccountNavItem[];
  useSheetLayout: boolean;
  onLinkClick?: () => void;
}

function ItemGroup({ label, items, path }: { label?: string; items: readonly AccountNavItem[]; path: string }) {
  if (items.length === 0) return null;
  return (
    <SidebarGroup>
      {label && <SidebarGroupLabel>{label}</SidebarGroupLabel>}
      <SidebarGroupContent>
        <SidebarMenu>
          {items.map((item) => {
            const ItemIcon = item.icon;
            const active = isAccountItemActive(item, path);
            return (
              <SidebarMenuItem key={item.url}>
                <SidebarMenuButton asChild isActive={active} tooltip={item.title}>
                  <Link to={item.url} aria-current={active ? 'page' : undefined}>
                    <ItemIcon aria-hidden="true" />
                    <span>{item.title}</span>
                  </Link>
                </SidebarMenuButton>
              </SidebarMenuItem>
            );
          })}
        </SidebarMenu>
      </SidebarGroupContent>
    </SidebarGroup>
  );
}

function SheetList({ label, items, path, onLinkClick }: { label?: string; items: readonly AccountNavItem[]; path: string; onLinkClick?: () => void }) {
  if (items.length === 0) return null;
  return (
    <div className="flex flex-col gap-1">
      {label && <p className="px-2 pt-3 text-xs text-muted-foreground">{label}</p>}
      {items.map((item) => {
        const ItemIcon = item.icon;
        const active = isAccountItemActive(item, path);
        return (
          <Link
            key={item.url}
            to={item.url}
            onClick={onLinkClick}
            aria-current={active ? 'page' : undefined}
            className={cn('flex items-center gap-2 rounded-md px-2 py-2 text-sm hover:bg-accent', active && 'bg-accent font-medium')}
          >
            <ItemIcon className="size-4" aria-hidden="true" />
            {item.title}
          </Link>
        );
      })}
    </div>
  );
}

export function AccountNavigation({ navItems, useSheetLayout, onLinkClick }: AccountNavigationProps) {
  const { pathname } = useLocation();
  const { profile } = useAuth();
  const { general, admin } = visibleAccountItems(navItems, profile?.role);

  if (useSheetLayout) {
    return (
      <div className="flex h-full flex-col">
        <ScrollArea className="min-h-0 flex-1 p-2">
          <Link to="/panel" onClick={onLinkClick} className="flex items-center gap-2 rounded-md px-2 py-2 text-sm hover:bg-accent">
            <IconArrowRight className="size-4" aria-hidden="true" />
            {shellMessages.backToPanel}
          </Link>
          <SheetList items={general} path={pathname} {...(onLinkClick ? { onLinkClick } : {})} />
          <SheetList label={shellMessages.adminAccess} items={admin} path={pathname} {...(onLinkClick ? { onLinkClick } : {})} />
        </ScrollArea>
        <div className="border-t p-2">
          <UserMenu showNotifications={false} />
        </div>
      </div>
    );
  }

  return (
    <>
      <SidebarContent>
        <SidebarGroup>
          <SidebarMenu>
            <SidebarMenuItem>
              <SidebarMenuButton asChild tooltip={shellMessages.backToPanel}>
                <Link to="/panel">
                  <IconArrowRight aria-hidden="true" />
                  <span>{shellMessages.backToPanel}</span>
                </Link>
              </SidebarMenuButton>
            </SidebarMenuItem>
          </SidebarMenu>
        </SidebarGroup>
        <ItemGroup items={general} path={pathname} />
        <ItemGroup label={shellMessages.adminAccess} items={admin} path={pathname} />
      </SidebarContent>
      <SidebarFooter>
        <UserMenu showNotifications={false} />
      </SidebarFooter>
    </>
  );
}
