// On small screens the account navigation is a sheet; this bar opens it and names the page.
import { IconMenu2 } from '@tabler/icons-react';
import { useLocation } from 'react-router';
import { Button } from '../kit/button';
import { useSidebar } from '../kit/sidebar/sidebar-provider';
import { pageInfoFor } from './account-nav-items';
import { shellMessages } from './messages';

export function SmallScreenAccountHeader() {
  const { pathname } = useLocation();
  const { isMobile, toggleSidebar } = useSidebar();
  if (!isMobile) return null;
  return (
    <header className="flex h-12 shrink-0 items-center gap-2 border-b px-3">
      <Button variant="outline" size="icon-sm" aria-label={shellMessages.openMenu} onClick={toggleSidebar}>
        <IconMenu2 aria-hidden="true" />
      </Button>
      <span className="font-medium">{pageInfoFor(pathname)?.title ?? shellMessages.accountNavigation}</span>
    </header>
  );
}
