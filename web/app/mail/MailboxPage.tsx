// The mailbox page (/panel/messages): the list pane beside the reading pane on a wide screen,
// one of them at a time on a narrow one. The address chooses the mailbox and the message.
import { useQueryClient } from '@tanstack/react-query';
import { IconArrowRight } from '@tabler/icons-react';
import { useAtomValue, useSetAtom } from 'jotai';
import { useEffect, useRef } from 'react';
import { useSearchParams } from 'react-router';
import { loggableError } from '../api/loggable-error';
import { Button } from '../kit/button';
import { ResizableHandle, ResizablePanel, ResizablePanelGroup } from '../kit/resizable';
import { useIsMobile } from '../kit/use-is-mobile';
import { useAuth } from '../session/auth-context';
import { lowerUnreadCount, mailKeys, markRecipientRead, mergeIntoMessage } from './mail-cache';
import { isMailbox, PANE_SIZES_KEY } from './mail-display';
import { changeMailState } from './mail-endpoints';
import { isMailDetail } from './mail-contracts';
import { paneSizesAtom, useMailboxState, type MailboxStateValue } from './mailbox-state';
import { MailListPane } from './MailListPane';
import { mailMessages as text } from './messages';
import { ReadingPane } from './ReadingPane';

const SIZES_STORED_AFTER_MS = 500;
const PANE_MIN = 20;

// Sends {read: true} once per selection, when the detail of an unread message has arrived.
function useMarkOpened(mailbox: MailboxStateValue, userId: string | null) {
  const client = useQueryClient();
  const marked = useRef<string | null>(null);
  const { selectedMessageId, selectedMessage, selectedQuery } = mailbox;
  useEffect(() => {
    if (selectedMessageId === null) marked.current = null;
  }, [selectedMessageId]);
  useEffect(() => {
    if (!selectedMessageId || selectedQuery.isFetching || !isMailDetail(selectedMessage) || selectedMessage.read) return;
    if (marked.current === selectedMessageId) return;
    marked.current = selectedMessageId;
    changeMailState.request(selectedMessageId, { read: true }).then(
      (flags) => {
        mergeIntoMessage(client, selectedMessageId, flags);
        if (userId) markRecipientRead(client, selectedMessageId, userId);
        lowerUnreadCount(client);
      },
      (error: unknown) => console.error('Failed to mark message opened:', loggableError(error)),
    );
  }, [client, selectedMessageId, selectedMessage, selectedQuery.isFetching, userId]);
}

function usePaneSizeStore() {
  const setSizes = useSetAtom(paneSizesAtom);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);
  // The group reports panes in document order, the list first; stored from the left, reading pane first.
  return (inPaneOrder: number[]) => {
    const [list, reading] = inPaneOrder;
    if (list === undefined || reading === undefined) return;
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      setSizes([reading, list]);
      localStorage.setItem(PANE_SIZES_KEY, JSON.stringify([reading, list]));
    }, SIZES_STORED_AFTER_MS);
  };
}

export default function MailboxPage() {
  const mailbox = useMailboxState();
  const { profile, user } = useAuth();
  const userId = profile?.id ?? user?.id ?? null;
  const [params, setParams] = useSearchParams();
  const isMobile = useIsMobile();
  const [readingSize, listSize] = useAtomValue(paneSizesAtom);
  const storeSizes = usePaneSizeStore();
  const client = useQueryClient();
  const { setType, setSelectedMessageId } = mailbox;

  const typeParam = params.get('type');
  const idParam = params.get('messageId') ?? params.get('id');
  useEffect(() => setType(isMailbox(typeParam) ? typeParam : 'inbox'), [typeParam, setType]);
  useEffect(() => setSelectedMessageId(idParam), [idParam, setSelectedMessageId]);
  useMarkOpened(mailbox, userId);

  const select = (id: string) =>
    setParams(
      (current) => {
        current.delete('messageId');
        current.set('id', id);
        return current;
      },
      { replace: true },
    );
  const close = (alsoMessageId: boolean) =>
    setParams(
      (current) => {
        current.delete('id');
        if (alsoMessageId) current.delete('messageId');
        return current;
      },
      { replace: true },
    );
  const leave = () => {
    mailbox.clearSelectedMessage();
    close(true);
    void client.invalidateQueries({ queryKey: mailKeys.counts });
  };

  const list = <MailListPane mailbox={mailbox} onSelect={select} />;
  const reading = <ReadingPane mailbox={mailbox} userId={userId} onLeave={leave} />;

  if (isMobile) {
    if (!idParam || !mailbox.selectedMessage) return <div className="h-full">{list}</div>;
    return (
      <div className="flex h-full flex-col">
        <div className="flex items-center gap-2 border-b p-2">
          <Button type="button" variant="ghost" size="icon" aria-label={text.back} onClick={() => close(false)}>
            <IconArrowRight aria-hidden="true" />
          </Button>
          <span className="font-bold">{mailbox.typeLabel}</span>
        </div>
        <div className="min-h-0 flex-1">{reading}</div>
      </div>
    );
  }
  return (
    <ResizablePanelGroup direction="horizontal" onLayout={storeSizes} className="h-full" data-testid="mailbox-page">
      <ResizablePanel id="mail-list" defaultSize={listSize} minSize={PANE_MIN}>
        {list}
      </ResizablePanel>
      <ResizableHandle withHandle />
      <ResizablePanel id="mail-reading" defaultSize={readingSize} minSize={PANE_MIN}>
        {reading}
      </ResizablePanel>
    </ResizablePanelGroup>
  );
}
