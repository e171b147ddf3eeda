// The pages of one highlight for administrators: search, paging, drag reordering and deletion;
// a row opens the editor.
import { failedRead } from '../../api/read-failed';
import { useQueryClient } from '@tanstack/react-query';
import { ChevronLeft } from 'lucide-react';
import { useMemo, useState } from 'react';
import { Link, useNavigate, useParams } from 'react-router';
import { apiErrorMessage } from '../../api/api-errors';
import type { HighlightPage } from '../../contracts/highlights';
import { formatFaRelative } from '../../format/dates';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { DataTable } from '../../kit/data-table/data-table';
import { paginate } from '../../kit/data-table/paginate';
import { toast } from '../../kit/toast/toaster';
import { AccountPageLayout } from '../../profile/AccountPageLayout';
import { deleteHighlightPage, listAdminHighlightPages, updateHighlightPage } from '../endpoints';
import { highlightsMessages as text } from '../messages';
import { useAdminHighlightPages, useAdminHighlights, useLoadFailureToast } from '../queries';
import { sortByOrder } from '../reorder';
import { OrderedAdminTable, SearchAndAdd } from './ordered-admin-table';
import { SortableRow, useReorder } from './sortable-rows';

export default function HighlightPagesAdmin() {
  const { highlightId = null } = useParams();
  if (!highlightId) return <AccountPageLayout title={text.managePagesTitle}><p className="p-6 text-center text-muted-foreground">{text.invalidHighlight}</p></AccountPageLayout>;
  return <PagesOf highlightId={highlightId} />;
}

function PagesOf({ highlightId }: { highlightId: string }) {
  const navigate = useNavigate();
  const client = useQueryClient();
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
        <SearchAndAdd
          search={search}
          onSearch={(value) => (setSearch(value), setPage(1))}
          placeholder={text.searchPages}
          addLabel={text.addPage}
          onAdd={() => void navigate(newPath)}
        />
      }
    >
      <OrderedAdminTable
        heads={[text.columnTitle, text.columnUpdated, text.columnStatus]}
        slice={slice}
        loading={pages.isPending}
        failed={failedRead(pages)}
        failedTitle={text.pagesUnavailable}
        skeletonRows={3}
        isEmpty={sorted.length === 0}
        empty={{ title: text.noPages, hint: text.firstPage, addLabel: text.addPage, onAdd: () => void navigate(newPath) }}
        itemLabel={text.itemPage}
        onPageChange={setPage}
        onMove={(active, over) => void reorder.reorder(active, over)}
        row={(item) => (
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
        )}
      />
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
