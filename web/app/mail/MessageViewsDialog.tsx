// Who viewed a message: every page of views, bounded at 2000.
import { failedRead, ReadFailed } from '../api/read-failed';
import { useQuery } from '@tanstack/react-query';
import { EntityAvatar } from '../avatars/EntityAvatar';
import { loggableError } from '../api/loggable-error';
import { formatFaDateTime } from '../format/dates';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '../kit/dialog';
import { Skeleton } from '../kit/skeleton';
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from '../kit/table';
import { listMessageViews } from './mail-endpoints';
import type { MessageView } from './mail-contracts';
import { mailMessages as text } from './messages';

const VIEWS_PAGE = 100;
const VIEWS_PAGES_MAX = 20;

export async function loadAllViews(messageId: string, signal?: AbortSignal): Promise<MessageView[]> {
  const views: MessageView[] = [];
  let cursor: string | null = null;
  for (let page = 0; page < VIEWS_PAGES_MAX; page += 1) {
    const answer = await listMessageViews.request(messageId, { limit: VIEWS_PAGE, ...(cursor ? { cursor } : {}) }, undefined, signal);
    views.push(...answer.items);
    cursor = answer.pageInfo.nextCursor;
    if (!answer.pageInfo.hasMore || cursor === null) break;
  }
  return views;
}

export function MessageViewsDialog({ messageId, open, onOpenChange }: { messageId: string; open: boolean; onOpenChange: (open: boolean) => void }) {
  const views = useQuery({
    queryKey: ['mail', 'views', messageId],
    enabled: open,
    staleTime: 0,
    queryFn: async ({ signal }) => {
      try {
        return await loadAllViews(messageId, signal);
      } catch (error) {
        console.error('Error fetching message views:', loggableError(error));
        throw error;
      }
    },
  });
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent dir="rtl" className="max-w-2xl">
        <DialogHeader>
          <DialogTitle>{text.viewers}</DialogTitle>
          <DialogDescription>{text.viewsDescription}</DialogDescription>
        </DialogHeader>
        <Table>
          <TableHeader>
            <TableRow>
              <TableHead>{text.viewsUser}</TableHead>
              <TableHead>{text.viewsFirst}</TableHead>
              <TableHead>{text.viewsLast}</TableHead>
            </TableRow>
          </TableHeader>
          <TableBody>
            {views.isLoading
              ? Array.from({ length: 3 }, (_, index) => (
                  <TableRow key={index}>
                    <TableCell colSpan={3}>
                      <Skeleton className="h-6 w-full" />
                    </TableCell>
                  </TableRow>
                ))
              : (views.data ?? []).map((view) => (
                  <TableRow key={view.id}>
                    <TableCell className="flex items-center gap-2">
                      <EntityAvatar seed={view.user?.id ?? view.id} src={view.user?.avatarUrl ?? null} className="size-6" />
                      {view.user?.fullName || text.viewsUnknownUser}
                    </TableCell>
                    <TableCell>{formatFaDateTime(view.firstViewedAt)}</TableCell>
                    <TableCell>{formatFaDateTime(view.lastViewedAt)}</TableCell>
                  </TableRow>
                ))}
          </TableBody>
        </Table>
        {failedRead(views) && <ReadFailed read={views} title={text.viewsFailed} className="w-auto" />}
        {!views.isLoading && views.data?.length === 0 && <p className="text-center text-sm text-muted-foreground">{text.viewsEmpty}</p>}
      </DialogContent>
    </Dialog>
  );
}
