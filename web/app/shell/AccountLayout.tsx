// The account pages: their navigation in a side panel on the right (a sheet on small screens)
// and the page in an inset column.
import type { CSSProperties } from 'react';
import { Outlet } from 'react-router';
import { Sidebar, SidebarInset } from '../kit/sidebar/sidebar';
import { SidebarProvider, useSidebar } from '../kit/sidebar/sidebar-provider';
import { accountNavItems } from './account-nav-items';
import { AccountNavigation } from './AccountNavigation';
import { AccountPageContexts } from './account-page-contexts';
import { SmallScreenAccountHeader } from './SmallScreenAccountHeader';

function AccountSidebar() {
  const { isMobile, setOpenMobile } = useSidebar();
  return (
    <Sidebar side="right" variant="inset" collapsible="offcanvas">
      <AccountNavigation navItems={accountNavItems} useSheetLayout={isMobile} onLinkClick={() => setOpenMobile(false)} />
    </Sidebar>
  );
}

export function AccountLayout() {
  return (
    <AccountPageContexts>
      <SidebarProvider dir="rtl" style={{ '--sidebar-width': '18rem', '--header-height': '4rem' } as CSSProperties}>
        <AccountSidebar />
        <SidebarInset className="h-[calc(100svh-1rem)] overflow-hidden">
          <SmallScreenAccountHeader />
          <div className="flex min-h-0 flex-1 flex-col overflow-auto">
            <Outlet />
          </div>
        </SidebarInset>
      </SidebarProvider>
    </AccountPageContexts>
  );
}
