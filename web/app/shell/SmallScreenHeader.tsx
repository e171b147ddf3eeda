// The bar above the page on small screens: the button that opens the side-panel sheet and the
// current area's name. A conversation has its own header, so the bar stays away there.
import { IconMenu2 } from '@tabler/icons-react';
import { useLocation } from 'react-router';
import { Button } from '../kit/button';
import { useSidebar } from '../kit/sidebar/sidebar-provider';
import { shellMessages } from './messages';
import { railItemForPath } from './rail-items';

export function isConversationPath(path: string): boolean {
  return /^\/panel\/chat\/[^/]/.test(path);
}

export function SmallScreenHeader() {
  const { pathname } = useLocation();
  const { isMobile, toggleSidebar } = useSidebar();
  if (!isMobile || isConversationPath(pathname)) return null;
  return (
    <header data-slot="small-screen-header" className="flex h-12 shrink-0 items-center gap-2 border-b px-3">
      <Button variant="outline" size="icon-sm" aria-label={shellMessages.openMenu} onClick={toggleSidebar}>
        <IconMenu2 aria-hidden="true" />
      </Button>
      <span className="font-medium">{railItemForPath(pathname)?.label ?? shellMessages.productName}</span>
    </header>
  );
}
