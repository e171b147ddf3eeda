// The pages of one highlight for administrators: search, paging, drag reordering and deletion;
// a row opens the editor.
import { useQueryClient } from '@tanstack/react-query';
import { ChevronLeft, Plus } from 'lucide-react';
import { useMemo, useState } from 'react';
import { Link, useNavigate, useParams } from 'react-router';
import { apiErrorMessage } from '../../api/api-errors';
import type { HighlightPage } from '../../contracts/highlights';
import { formatFaRelative } from '../../format/dates';
import { Button } from '../../kit/button';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { DataTable } from '../../kit/data-table/data-table';
import { paginate } from '../../kit/data-table/paginate';
import { Input } from '../../kit/input';
import { toast } from '../../kit/toast/toaster';
import { useIsMobile } from '../../kit/use-is-mobile';
import { AccountPageLayout } from '../../profile/AccountPageLayout';
import { deleteHighlightPage, listAdminHighlightPages, updateHighlightPage } from '../endpoints';
import { highlightsMessages as text } from '../messages';
import { useAdminHighlightPages, useAdminHighlights, useLoadFailureToast } from '../queries';
import { sortByOrder } from '../reorder';
import { SortableRow, SortableTable, useReorder } from './sortable-rows';

export default function HighlightPagesAdmin() {
  const { highlightId = null } = useParams();
  if (!highlightId) return <AccountPageLayout title={text.managePagesTitle}><p className="p-6 text-center text-muted-foreground">{text.invalidHighlight}</p></AccountPageLayout>;
  return <PagesOf highlightId={highlightId} />;
}

function PagesOf({ highlightId }: { highlightId: string }) {
  const navigate = useNavigate();
  const client = useQueryClient();
  const isMobile = useIsMobile();
  const highlight = useAdminHighlights(false).data?.find((item) => item.id === highlightId);
  const pages = useAdminHighlightPages(highlightId);
  useLoadFailureToast(pages);
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [deleting, setDeleting] = useState<HighlightPage | null>(null);
  const [removing, setRemoving] = useState(false);
  const listKey = listAdminHighlightPages.queryKey(highlightId);
  const sorted = useMemo(() => sortByOrder(pages.data ?? []), [pages.data]);
  const reorder = useReorder({
    sorted,
    send: ({ id, sortOrder }) => updateHighlightPage.request(highlightId, id, { sortOrder }),
    listKey,
    doneText: text.pagesReordered,
  });
  const needle = search.trim().toLowerCase();
  const slice = paginate(reorder.items.filter((item) => item.title.toLowerCase().includes(needle)), page);
  const editorPath = (pageId: string) => `/account/highlights/${encodeURIComponent(highlightId)}/pages/${encodeURIComponent(pageId)}/edit`;
  const newPath = `/account/highlights/${encodeURIComponent(highlightId)}/pages/new`;

  const remove = async () => {
    if (!deleting) return;
    setRemoving(true);
    try {
      await deleteHighlightPage.request(highlightId, deleting.id);
      toast.success(text.pageDeleted);
      setDeleting(null);
      await client.invalidateQueries({ queryKey: listKey });
    } catch (error) {
      toast.error(apiErrorMessage(error));
    } finally {
      setRemoving(false);
    }
  };

  return (
    <AccountPageLayout
      title={highlight ? text.pagesOf(highlight.name) : text.managePagesTitle}
      description={
        <nav className="flex items-center gap-1">
          <Link to="/account/highlights" className="hover:underline">
            {text.highlights}
          </Link>
          <ChevronLeft className="size-3" aria-hidden="true" />
          <span>{highlight?.name}</span>
          <ChevronLeft className="size-3" aria-hidden="true" />
          <span>{text.pages}</span>
        </nav>
      }
      headerActions={
        <>
          <Input type="search" className="sm:max-w-sm" value={search} onChange={(event) => (setSearch(event.target.value), setPage(1))} placeholder={text.searchPages} />
          <Button onClick={() => void navigate(newPath)}>
            <Plus aria-hidden="true" />
            {isMobile ? text.add : text.addPage}
          </Button>
        </>
      }
    >
      <div className="p-4 md:p-6">
        <SortableTable ids={slice.items.map((item) => item.id)} onMove={(active, over) => void reorder.reorder(active, over)}>
          <DataTable>
            <DataTable.Header>
              <DataTable.Head>{text.columnTitle}</DataTable.Head>
              <DataTable.Head>{text.columnUpdated}</DataTable.Head>
              <DataTable.Head>{text.columnStatus}</DataTable.Head>
              <DataTable.Head />
            </DataTable.Header>
            <DataTable.Body>
              {pages.isPending ? (
                <DataTable.Skeleton rows={3} />
              ) : sorted.length === 0 ? (
                <DataTable.Empty>
                  <span className="font-bold">{text.noPages}</span>
                  <span className="text-sm text-muted-foreground">{text.firstPage}</span>
                  <Button size="sm" onClick={() => void navigate(newPath)}>
                    {text.addPage}
                  </Button>
                </DataTable.Empty>
              ) : slice.items.length === 0 ? (
                <DataTable.Empty>{text.noMatch}</DataTable.Empty>
              ) : (
                slice.items.map((item) => (
                  <SortableRow
                    key={item.id}
                    id={item.id}
                    disabled={reorder.busy}
                    className="cursor-pointer"
                    onClick={() => void navigate(editorPath(item.id))}
                    handle={(grip) => (
                      <DataTable.Cell>
                        <div className="flex items-center gap-2">
                          {grip}
                          <span className="font-medium">{item.title}</span>
                        </div>
                      </DataTable.Cell>
                    )}
                  >
                    <DataTable.Cell>{formatFaRelative(item.updatedAt)}</DataTable.Cell>
                    <DataTable.Cell>{item.isActive ? text.active : text.inactive}</DataTable.Cell>
                    <DataTable.Cell className="w-10">
                      <DataTable.Actions>
                        <DataTable.Action onSelect={() => void navigate(editorPath(item.id))}>{text.edit}</DataTable.Action>
                        <DataTable.ActionSeparator />
                        <DataTable.Action variant="destructive" onSelect={() => setDeleting(item)}>
                          {text.delete}
                        </DataTable.Action>
                      </DataTable.Actions>
                    </DataTable.Cell>
                  </SortableRow>
                ))
              )}
            </DataTable.Body>
            <DataTable.Pagination page={slice.page} totalPages={slice.totalPages} total={slice.total} itemLabel={text.itemPage} onPageChange={setPage} />
          </DataTable>
        </SortableTable>
      </div>
      <ConfirmDialog
        open={deleting !== null}
        title={text.pageDeleteTitle}
        description={deleting ? `${text.pageDeleteText(deleting.title)}\n\n${text.irreversible}` : ''}
        confirmLabel={text.delete}
        cancelLabel={text.cancel}
        busy={removing}
        busyLabel={text.deleting}
        onConfirm={() => void remove()}
        onClose={() => setDeleting(null)}
      />
    </AccountPageLayout>
  );
}
