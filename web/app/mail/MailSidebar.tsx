// The mail area's side panel: the new-message button and the mailboxes with their counts.
import { IconArchive, IconFileText, IconInbox, IconPencilPlus, IconSend, IconTrash, type Icon } from '@tabler/icons-react';
import { Link, useLocation, useSearchParams } from 'react-router';
import { toPersianDigits } from '../format/digits';
import { Button } from '../kit/button';
import { cn } from '../kit/cn';
import { AreaSidebarFrame } from '../shell/AreaSidebarFrame';
import { isMailbox } from './mail-display';
import type { Mailbox } from './mail-contracts';
import { useMailCounts } from './mail-queries';
import { mailboxLabels, mailMessages as text } from './messages';

const ORDER: [Mailbox, Icon][] = [
  ['inbox', IconInbox],
  ['draft', IconFileText],
  ['sent', IconSend],
  ['archived', IconArchive],
  ['deleted', IconTrash],
];

export default function MailSidebar() {
  const { pathname } = useLocation();
  const [params] = useSearchParams();
  const counts = useMailCounts().data;
  const typeParam = params.get('type');
  const current = isMailbox(typeParam) ? typeParam : typeParam === null ? 'inbox' : null;
  const badge = (mailbox: Mailbox) => {
    if (!counts) return null;
    if (mailbox === 'inbox' && counts.unread > 0)
      return (
        <span data-testid="mail-unread-badge" className="rounded-full bg-red-500 px-1.5 text-xs text-white">
          {toPersianDigits(counts.unread)}
        </span>
      );
    if (mailbox === 'draft' && counts.drafts > 0) return <span className="rounded-full bg-muted px-1.5 text-xs">{toPersianDigits(counts.drafts)}</span>;
    return null;
  };
  return (
    <AreaSidebarFrame
      stickyHeader={
        <div className="p-3">
          <Button asChild className="w-full">
            <Link to="/panel/compose">
              <IconPencilPlus aria-hidden="true" />
              {text.newMessage}
            </Link>
          </Button>
        </div>
      }
    >
      <nav className="flex flex-col gap-1 p-2" aria-label={text.mailboxes}>
        {ORDER.map(([mailbox, MailboxIcon]) => {
          const active = pathname === '/panel/messages' && current === mailbox;
          return (
            <Link
              key={mailbox}
              to={`/panel/messages?type=${mailbox}`}
              aria-current={active ? 'page' : undefined}
              className={cn('flex items-center gap-2 rounded-md px-3 py-2 text-sm hover:bg-accent', active && 'bg-accent font-bold')}
            >
              <MailboxIcon className="size-4" aria-hidden="true" />
              <span className="flex-1">{mailboxLabels[mailbox]}</span>
              {badge(mailbox)}
            </Link>
          );
        })}
      </nav>
    </AreaSidebarFrame>
  );
}
