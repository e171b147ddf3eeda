// The organisation's groups: a searched, paged table with creation, editing, members and deletion.
import { failedRead } from '../api/read-failed';
import { useEffect, useState } from 'react';
import { EntityAvatar } from '../avatars/EntityAvatar';
import type { Group } from '../contracts/people';
import { DataTable } from '../kit/data-table/data-table';
import { toast } from '../kit/toast/toaster';
import { listGroups } from '../people/directory-endpoints';
import { useGroupsPage } from '../shell/account-page-contexts';
import { wasAlreadyGone } from './admin-failures';
import { useDeleteGroup } from './admin-mutations';
import { AdminConfirmDialog } from './AdminConfirmDialog';
import { GroupCreateDialog } from './GroupCreateDialog';
import { GroupEditDialog } from './GroupEditDialog';
import { GroupMembersDialog } from './GroupMembersDialog';
import { AdminTablePage } from './AdminTablePage';
import { adminMessages as text } from './messages';
import { useSearchedTablePage } from './table-search';

function DeleteGroupDialog({ group, onClose }: { group: Group | null; onClose: () => void }) {
  const remove = useDeleteGroup();
  const confirm = async () => {
    if (!group) return;
    try {
      await remove.mutateAsync({ groupId: group.id });
      toast.success(text.groupDeleted);
    } catch (error) {
      if (!wasAlreadyGone('deleteGroup', error)) return;
    }
    onClose();
  };
  return (
    <AdminConfirmDialog
      open={group !== null}
      title={text.deleteGroupTitle}
      description={text.deleteGroupQuestion}
      confirmLabel={text.deleteGroupConfirm}
      busy={remove.isPending}
      onConfirm={() => void confirm()}
      onClose={onClose}
    >
      {group && (
        <>
          <p className="rounded-md bg-destructive/10 p-3 text-sm text-destructive">
            {text.deleteGroupNoteBefore}
            <strong>{group.name}</strong>
            {text.deleteGroupNoteAfter}
          </p>
          <div className="flex flex-col gap-1 rounded-md border p-3 text-sm">
            <span className="font-medium">{text.groupFacts}</span>
            <span>{text.groupFactName(group.name)}</span>
            <span>{text.groupFactCount(group.memberCount)}</span>
          </div>
        </>
      )}
    </AdminConfirmDialog>
  );
}

export function GroupsPage() {
  const context = useGroupsPage();
  const { page, setPage, params } = useSearchedTablePage(context);
  const groups = listGroups.useQuery(params, { meta: { errorToast: true, errorToastMessage: text.groupsLoadFailed } });
  const [editing, setEditing] = useState<Group | null>(null);
  const [managing, setManaging] = useState<Group | null>(null);
  const [deleting, setDeleting] = useState<Group | null>(null);
  const { setSearching } = context;
  useEffect(() => setSearching(groups.isFetching), [groups.isFetching, setSearching]);

  return (
    <AdminTablePage
      context={context}
      searchPlaceholder={text.groupsSearch}
      addLabel={text.addGroup}
      itemWord={text.groupItemWord}
      columns={[text.columnGroup, text.columnMembers, text.columnActions]}
      page={page}
      onPageChange={setPage}
      total={groups.data?.pageInfo.total ?? 0}
      loading={groups.isPending}
      failed={failedRead(groups)}
      failedTitle={text.groupsLoadFailed}
      emptyText={text.noGroups}
      rows={(groups.data?.items ?? []).map((group) => (
        <DataTable.Row key={group.id} data-group-name={group.name}>
          <DataTable.Cell>
            <span className="flex items-center gap-2">
              <EntityAvatar seed={group.id} variant="bauhaus" src={group.avatarUrl} presenceMode="hidden" />
              <span className="flex flex-col">
                <span>{group.name}</span>
                {group.description && <span className="text-xs text-muted-foreground">{group.description}</span>}
              </span>
            </span>
          </DataTable.Cell>
          <DataTable.Cell>{text.memberCount(group.memberCount)}</DataTable.Cell>
          <DataTable.Cell>
            <DataTable.Actions>
              <DataTable.Action onSelect={() => setManaging(group)}>{text.manageMembers}</DataTable.Action>
              <DataTable.ActionSeparator />
              <DataTable.Action onSelect={() => setEditing(group)}>{text.edit}</DataTable.Action>
              <DataTable.Action variant="destructive" onSelect={() => setDeleting(group)}>
                {text.remove}
              </DataTable.Action>
            </DataTable.Actions>
          </DataTable.Cell>
        </DataTable.Row>
      ))}
    >
      <GroupCreateDialog open={context.addDialogOpen} onOpenChange={context.setAddDialogOpen} />
      <GroupEditDialog group={editing} onClose={() => setEditing(null)} />
      <GroupMembersDialog group={managing} onClose={() => setManaging(null)} />
      <DeleteGroupDialog group={deleting} onClose={() => setDeleting(null)} />
    </AdminTablePage>
  );
}
