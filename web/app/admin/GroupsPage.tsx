// The organisation's groups: a searched, paged table with creation, editing, members and deletion.
import { IconPlus } from '@tabler/icons-react';
import { useEffect, useState } from 'react';
import { EntityAvatar } from '../avatars/EntityAvatar';
import type { Group } from '../contracts/people';
import { Button } from '../kit/button';
import { DataTable } from '../kit/data-table/data-table';
import { toast } from '../kit/toast/toaster';
import { useIsMobile } from '../kit/use-is-mobile';
import { listGroups } from '../people/directory-endpoints';
import { AccountPageLayout } from '../profile/AccountPageLayout';
import { useGroupsPage } from '../shell/account-page-contexts';
import { wasAlreadyGone } from './admin-failures';
import { useDeleteGroup } from './admin-mutations';
import { ConfirmDeletionDialog } from './ConfirmDeletionDialog';
import { GroupCreateDialog } from './GroupCreateDialog';
import { GroupEditDialog } from './GroupEditDialog';
import { GroupMembersDialog } from './GroupMembersDialog';
import { HeaderSearchField } from '../kit/header-search-field';
import { adminMessages as text } from './messages';
import { totalPages, useSearchedTablePage } from './table-search';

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
    <ConfirmDeletionDialog
      open={group !== null}
      title={text.deleteGroupTitle}
      question={text.deleteGroupQuestion}
      confirmLabel={text.deleteGroupConfirm}
      busy={remove.isPending}
      onConfirm={() => void confirm()}
      onCancel={onClose}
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
    </ConfirmDeletionDialog>
  );
}

export function GroupsPage() {
  const context = useGroupsPage();
  const isMobile = useIsMobile();
  const { page, setPage, params } = useSearchedTablePage(context);
  const groups = listGroups.useQuery(params, { meta: { errorToast: true, errorToastMessage: text.groupsLoadFailed } });
  const [editing, setEditing] = useState<Group | null>(null);
  const [managing, setManaging] = useState<Group | null>(null);
  const [deleting, setDeleting] = useState<Group | null>(null);
  const { setSearching } = context;
  useEffect(() => setSearching(groups.isFetching), [groups.isFetching, setSearching]);

  const rows = groups.data?.items ?? [];
  const total = groups.data?.pageInfo.total ?? 0;
  return (
    <AccountPageLayout
      headerActions={
        <>
          <HeaderSearchField value={context.searchText} onChange={context.setSearchText} placeholder={text.groupsSearch} busy={context.searching} />
          <Button onClick={() => context.setAddDialogOpen(true)}>
            <IconPlus aria-hidden />
            {isMobile ? text.addShort : text.addGroup}
          </Button>
        </>
      }
      footer={
        totalPages(total) > 1 ? (
          <DataTable>
            <DataTable.Pagination page={page} totalPages={totalPages(total)} total={total} itemLabel={text.groupItemWord} onPageChange={setPage} />
          </DataTable>
        ) : undefined
      }
    >
      <div className="p-4 md:p-6">
        <DataTable>
          <DataTable.Header>
            <DataTable.Head>{text.columnGroup}</DataTable.Head>
            <DataTable.Head>{text.columnMembers}</DataTable.Head>
            <DataTable.Head>{text.columnActions}</DataTable.Head>
          </DataTable.Header>
          <DataTable.Body>
            {groups.isPending ? (
              <DataTable.Skeleton rows={5} />
            ) : rows.length === 0 ? (
              <DataTable.Empty>{text.noGroups}</DataTable.Empty>
            ) : (
              rows.map((group) => (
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
              ))
            )}
          </DataTable.Body>
        </DataTable>
      </div>
      <GroupCreateDialog open={context.addDialogOpen} onOpenChange={context.setAddDialogOpen} />
      <GroupEditDialog group={editing} onClose={() => setEditing(null)} />
      <GroupMembersDialog group={managing} onClose={() => setManaging(null)} />
      <DeleteGroupDialog group={deleting} onClose={() => setDeleting(null)} />
    </AccountPageLayout>
  );
}
