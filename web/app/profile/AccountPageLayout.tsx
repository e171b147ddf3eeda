// The frame of every account and administration page: header with icon, title and description
// (by default those of the page's navigation entry), a row of actions, a scrolling body and a
// footer bar. On narrow screens a button opens the account navigation.
import type { Icon } from '@tabler/icons-react';
import { IconMenu2 } from '@tabler/icons-react';
import type { ReactNode } from 'react';
import { useLocation } from 'react-router';
import { Button } from '../kit/button';
import { cn } from '../kit/cn';
import { ScrollArea } from '../kit/scroll-area';
import { useSidebar } from '../kit/sidebar/sidebar-provider';
import { pageInfoFor } from '../shell/account-nav-items';
import { profileMessages as text } from './messages';

export interface AccountPageLayoutProps {
  title?: string;
  description?: ReactNode;
  icon?: Icon;
  headerActions?: ReactNode;
  children?: ReactNode;
  footer?: ReactNode;
  className?: string;
}

export function AccountPageLayout({ title, description, icon, headerActions, children, footer, className }: AccountPageLayoutProps) {
  const { pathname } = useLocation();
  const { isMobile, setOpenMobile } = useSidebar();
  const info = pageInfoFor(pathname);
  const PageIcon = icon ?? info?.icon;
  const shownDescription = description ?? info?.description;
  return (
    <div dir="rtl" className={cn('flex h-full min-h-0 flex-col', className)} data-slot="account-page">
      <header className="flex shrink-0 flex-col gap-3 border-b px-4 py-4 md:px-6">
        <div className="flex items-center gap-3">
          {isMobile && (
            <Button variant="outline" size="icon-sm" aria-label={text.openAccountMenu} onClick={() => setOpenMobile(true)}>
              <IconMenu2 aria-hidden />
            </Button>
          )}
          {PageIcon && (
            <span className="flex size-9 items-center justify-center rounded-lg bg-primary/10 text-primary">
              <PageIcon className="size-5" aria-hidden />
            </span>
          )}
          <div className="flex min-w-0 flex-col">
            <h1 className="text-lg font-semibold">{title ?? info?.title ?? text.defaultPageTitle}</h1>
            {shownDescription && <div className="text-sm text-muted-foreground">{shownDescription}</div>}
          </div>
        </div>
        {headerActions && <div className="flex flex-col gap-2 sm:flex-row sm:items-center">{headerActions}</div>}
      </header>
      <ScrollArea className="min-h-0 flex-1">{children}</ScrollArea>
      {footer && <div className="shrink-0 border-t px-4 py-3 md:px-6">{footer}</div>}
    </div>
  );
}
