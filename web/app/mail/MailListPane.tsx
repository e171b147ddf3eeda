// The list pane: the search box and filter button over the mailbox's cards, paging on scroll.
import { IconInbox, IconLoader2, IconSearch, IconX } from '@tabler/icons-react';
import { useEffect, useRef, useState, type UIEvent } from 'react';
import { Button } from '../kit/button';
import { Input } from '../kit/input';
import { LoadFailed } from '../kit/load-failed';
import { Skeleton } from '../kit/skeleton';
import type { MailboxStateValue } from './mailbox-state';
import { MailFilterPopover } from './MailFilterPopover';
import { MessageCard } from './MessageCard';
import { mailMessages as text } from './messages';

const SEARCH_DELAY_MS = 500;
const LOAD_MORE_AT = 0.8;

function CardSkeletons({ count }: { count: number }) {
  return (
    <>
      {Array.from({ length: count }, (_, index) => (
        <div key={index} className="flex flex-col gap-2 border-b px-3 py-3" data-testid="mail-card-skeleton">
          <Skeleton className="h-4 w-1/2" />
          <Skeleton className="h-3 w-3/4" />
          <Skeleton className="h-3 w-full" />
        </div>
      ))}
    </>
  );
}

function SearchBox({ value, loading, onSearch }: { value: string; loading: boolean; onSearch: (text: string) => void }) {
  const [typed, setTyped] = useState(value);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const input = useRef<HTMLInputElement | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);
  const write = (next: string) => {
    setTyped(next);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => onSearch(next), SEARCH_DELAY_MS);
  };
  return (
    <div className="relative flex-1">
      <span className="pointer-events-none absolute inset-y-0 start-2 flex items-center text-muted-foreground">
        {loading ? <IconLoader2 className="size-4 animate-spin" aria-hidden="true" /> : <IconSearch className="size-4" aria-hidden="true" />}
      </span>
      <Input ref={input} value={typed} onChange={(event) => write(event.target.value)} placeholder={text.searchPlaceholder} aria-label={text.searchPlaceholder} className="ps-8 pe-8" />
      {typed && (
        <Button
          type="button"
          variant="ghost"
          size="icon-sm"
          aria-label={text.searchClear}
          className="absolute inset-y-0 end-0 my-auto"
          onClick={() => {
            if (timer.current) clearTimeout(timer.current);
            setTyped('');
            onSearch('');
            input.current?.focus();
          }}
        >
          <IconX aria-hidden="true" />
        </Button>
      )}
    </div>
  );
}

export function MailListPane({ mailbox, onSelect }: { mailbox: MailboxStateValue; onSelect: (id: string) => void }) {
  const onScroll = (event: UIEvent<HTMLDivElement>) => {
    const { scrollTop, clientHeight, scrollHeight } = event.currentTarget;
    if (scrollTop + clientHeight >= scrollHeight * LOAD_MORE_AT) mailbox.loadMore();
  };
  const body = (() => {
    if (mailbox.loading && mailbox.messages.length === 0) return <CardSkeletons count={5} />;
    if (mailbox.error) return <LoadFailed className="m-2 w-auto" title={text.listFailed} detail={mailbox.error} onRetry={mailbox.fetchMessages} />;
    if (mailbox.messages.length === 0)
      return (
        <div className="flex flex-col items-center gap-2 p-8 text-muted-foreground">
          <IconInbox className="size-10" aria-hidden="true" />
          <p className="text-sm">{mailbox.emptyStateMessage}</p>
        </div>
      );
    return (
      <>
        {mailbox.messages.map((message) => (
          <MessageCard key={message.id} message={message} mailbox={mailbox.type} selected={message.id === mailbox.selectedMessageId} onSelect={onSelect} />
        ))}
        {mailbox.loadingMore && <CardSkeletons count={3} />}
      </>
    );
  })();
  return (
    <div className="flex h-full min-h-0 flex-col">
      <div className="sticky top-0 z-10 flex items-center gap-2 border-b bg-background p-2">
        <SearchBox value={mailbox.searchQuery} loading={mailbox.loading} onSearch={mailbox.setSearchQuery} />
        <MailFilterPopover filters={mailbox.filters} onApply={mailbox.setFilters} loadedMessages={mailbox.messages} />
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto" onScroll={onScroll} data-testid="mail-list">
        {body}
      </div>
    </div>
  );
}
