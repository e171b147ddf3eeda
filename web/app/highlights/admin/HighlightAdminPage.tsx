// The administrators' list of highlights: search, client paging, drag reordering, the add and
// edit dialog and deletion.
import { failedRead } from '../../api/read-failed';
import { useQueryClient } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import { apiErrorMessage } from '../../api/api-errors';
import type { Highlight } from '../../contracts/highlights';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { DataTable } from '../../kit/data-table/data-table';
import { paginate } from '../../kit/data-table/paginate';
import { toast } from '../../kit/toast/toaster';
import { listGroups } from '../../people/directory-endpoints';
import { AccountPageLayout } from '../../profile/AccountPageLayout';
import { useAddDialog } from '../../shell/account-page-contexts';
import { deleteHighlight, listAdminHighlights, updateHighlight } from '../endpoints';
import { colourLabel, HIGHLIGHT_COLOURS, HighlightIconTile } from '../icons';
import { highlightsMessages as text } from '../messages';
import { useAdminHighlights, useLoadFailureToast } from '../queries';
import { sortByOrder } from '../reorder';
import { HighlightFormDialog } from './HighlightFormDialog';
import { OrderedAdminTable, SearchAndAdd } from './ordered-admin-table';
import { SortableRow, useReorder } from './sortable-rows';

const SHOWN_GROUPS = 2;

export default function HighlightAdminPage() {
  const navigate = useNavigate();
  const client = useQueryClient();
  const { addDialogOpen, setAddDialogOpen } = useAddDialog();
  const highlights = useAdminHighlights();
  useLoadFailureToast(highlights);
  const groups = listGroups.useQuery({ page: 1, limit: 100 });
  const groupNames = useMemo(() => new Map((groups.data?.items ?? []).map((group) => [group.id, group.name])), [groups.data]);
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [editing, setEditing] = useState<Highlight | null>(null);
  const [deleting, setDeleting] = useState<Highlight | null>(null);
  const [removing, setRemoving] = useState(false);

  const sorted = useMemo(() => sortByOrder(highlights.data ?? []), [highlights.data]);
  const reorder = useReorder({
    sorted,
    send: ({ id, sortOrder }) => updateHighlight.request(id, { sortOrder }),
    listKey: listAdminHighlights.queryKey(),
    doneText: text.reordered,
  });
  const needle = search.trim().toLowerCase();
  const matching = reorder.items.filter((item) => item.name.toLowerCase().includes(needle));
  const slice = paginate(matching, page);

  const remove = async () => {
    if (!deleting) return;
    setRemoving(true);
    try {
      await deleteHighlight.request(deleting.id);
      toast.success(text.deleted);
      setDeleting(null);
      await client.invalidateQueries({ queryKey: listAdminHighlights.queryKey() });
    } catch (error) {
      toast.error(apiErrorMessage(error));
    } finally {
      setRemoving(false);
    }
  };

  const formOpen = addDialogOpen || editing !== null;
  const groupText = (ids: string[]) => {
    const names = ids.map((id) => groupNames.get(id)).filter((name): name is string => name !== undefined);
    if (names.length === 0) return '—';
    const rest = names.length - SHOWN_GROUPS;
    return (
      <>
        {names.slice(0, SHOWN_GROUPS).join('، ')}
        {rest > 0 && <span className="en-font ms-1" dir="ltr">{`+${rest}`}</span>}
      </>
    );
  };

  return (
    <AccountPageLayout
      headerActions={
        <SearchAndAdd
          search={search}
          onSearch={(value) => (setSearch(value), setPage(1))}
          placeholder={text.searchHighlights}
          addLabel={text.addHighlight}
          onAdd={() => setAddDialogOpen(true)}
        />
      }
    >
      <OrderedAdminTable
        heads={[text.columnHighlight, text.columnColour, text.columnStatus, text.columnGroups]}
        slice={slice}
        loading={highlights.isPending}
        failed={failedRead(highlights)}
        failedTitle={text.highlightsUnavailable}
        skeletonRows={4}
        isEmpty={sorted.length === 0}
        empty={{ title: text.noHighlights, hint: text.startWithFirst, addLabel: text.addHighlight, onAdd: () => setAddDialogOpen(true) }}
        itemLabel={text.itemHighlight}
        onPageChange={setPage}
        onMove={(active, over) => void reorder.reorder(active, over)}
        row={(highlight) => (
          <SortableRow
            key={highlight.id}
            id={highlight.id}
            disabled={reorder.busy}
            className="cursor-pointer"
            onClick={() => void navigate(`/account/highlights/${encodeURIComponent(highlight.id)}/pages`)}
            handle={(grip) => (
              <DataTable.Cell>
                <div className="flex items-center gap-2">
                  {grip}
                  <HighlightIconTile icon={highlight.icon} color={highlight.color} alpha="20" fallback="admin" />
                  <span className="font-medium">{highlight.name}</span>
                </div>
              </DataTable.Cell>
            )}
          >
            <DataTable.Cell>
              {highlight.color ? (
                <span className="flex items-center gap-2">
                  <span className="size-3 rounded-full" style={{ backgroundColor: highlight.color }} aria-hidden="true" />
                  <span className={HIGHLIGHT_COLOURS.some((choice) => choice.value === highlight.color) ? undefined : 'en-font'}>{colourLabel(highlight.color)}</span>
                </span>
              ) : (
                '—'
              )}
            </DataTable.Cell>
            <DataTable.Cell>{highlight.isActive ? text.active : text.inactive}</DataTable.Cell>
            <DataTable.Cell>{groupText(highlight.groupIds)}</DataTable.Cell>
            <DataTable.Cell className="w-10">
              <DataTable.Actions>
                <DataTable.Action onSelect={() => void navigate(`/account/highlights/${encodeURIComponent(highlight.id)}/pages`)}>{text.managePages}</DataTable.Action>
                <DataTable.Action onSelect={() => setEditing(highlight)}>{text.edit}</DataTable.Action>
                <DataTable.ActionSeparator />
                <DataTable.Action variant="destructive" onSelect={() => setDeleting(highlight)}>
                  {text.delete}
                </DataTable.Action>
              </DataTable.Actions>
            </DataTable.Cell>
          </SortableRow>
        )}
      />
      <HighlightFormDialog
        open={formOpen}
        editing={editing}
        groups={groups.data?.items ?? []}
        groupsLoading={groups.isPending}
        onClose={() => (setAddDialogOpen(false), setEditing(null))}
      />
      <ConfirmDialog
        open={deleting !== null}
        title={text.deleteTitle}
        description={deleting ? `${text.deleteText(deleting.name)}\n\n${text.irreversible}` : ''}
        confirmLabel={text.delete}
        cancelLabel={text.cancel}
        busy={removing}
        onConfirm={() => void remove()}
        onClose={() => setDeleting(null)}
      />
    </AccountPageLayout>
  );
}
