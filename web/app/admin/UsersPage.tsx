// The organisation's people: a searched, paged table with activation, editing, temporary
// passwords and deletion.
import { failedRead } from '../api/read-failed';
import { useContext, useEffect, useState } from 'react';
import type { AdministeredUser } from '../contracts/admin';
import { EntityAvatar } from '../avatars/EntityAvatar';
import { Badge } from '../kit/badge';
import { DataTable } from '../kit/data-table/data-table';
import { BusyIcon } from '../kit/icons/local-icons';
import { Switch } from '../kit/switch';
import { toast } from '../kit/toast/toaster';
import { personDisplayName } from '../people/picker-options';
import { AuthContext } from '../session/auth-context';
import { useUsersPage } from '../shell/account-page-contexts';
import { listAdminUsers } from './admin-endpoints';
import { wasAlreadyGone } from './admin-failures';
import { useDeleteAdminUser, useUpdateAdminUser } from './admin-mutations';
import { AdminConfirmDialog } from './AdminConfirmDialog';
import { AdminTablePage } from './AdminTablePage';
import { adminMessages as text } from './messages';
import { useSearchedTablePage } from './table-search';
import { TemporaryPasswordDialog } from './TemporaryPasswordDialog';
import { UserFormDialog } from './UserFormDialog';

function ActivationSwitch({ user, busy, onToggle }: { user: AdministeredUser; busy: boolean; onToggle: () => void }) {
  if (busy) return <BusyIcon className="size-4" data-testid="activation-busy" />;
  return <Switch checked={user.isActive} onCheckedChange={onToggle} aria-label={text.activeSwitch(personDisplayName(user.fullName))} />;
}

function DeleteUserDialog({ user, onClose }: { user: AdministeredUser | null; onClose: () => void }) {
  const remove = useDeleteAdminUser();
  const name = personDisplayName(user?.fullName);
  const confirm = async () => {
    if (!user) return;
    try {
      await remove.mutateAsync({ userId: user.id });
      toast.success(text.userDeleted);
    } catch (error) {
      // Reported by the mutation; a person deleted meanwhile closes the dialog as well.
      if (!wasAlreadyGone('deleteAdminUser', error)) return;
    }
    onClose();
  };
  return (
    <AdminConfirmDialog
      open={user !== null}
      title={text.deleteUserTitle}
      description={text.deleteUserQuestion}
      confirmLabel={text.deleteUserConfirm}
      busy={remove.isPending}
      onConfirm={() => void confirm()}
      onClose={onClose}
    >
      <p className="rounded-md bg-destructive/10 p-3 text-sm text-destructive">
        {text.deleteUserNoteBefore}
        <strong>{name}</strong>
        {text.deleteUserNoteAfter}
      </p>
      {user && (
        <div className="flex items-center gap-3 rounded-md border p-3">
          <EntityAvatar seed={user.id} src={user.avatarUrl} presenceMode="hidden" />
          <div className="flex min-w-0 flex-col text-sm">
            <span className="font-medium">{name}</span>
            <span dir="ltr" className="text-muted-foreground">{user.email}</span>
            {user.phone && <span dir="ltr" className="text-muted-foreground">{user.phone}</span>}
          </div>
        </div>
      )}
    </AdminConfirmDialog>
  );
}

export function UsersPage() {
  const context = useUsersPage();
  const selfId = useContext(AuthContext)?.profile?.id ?? null;
  const { page, setPage, params } = useSearchedTablePage(context);
  const users = listAdminUsers.useQuery(params, { meta: { errorToast: true, errorToastMessage: text.usersLoadFailed } });
  const update = useUpdateAdminUser();
  const [activating, setActivating] = useState<string | null>(null);
  const [editing, setEditing] = useState<AdministeredUser | null>(null);
  const [settingPassword, setSettingPassword] = useState<AdministeredUser | null>(null);
  const [deleting, setDeleting] = useState<AdministeredUser | null>(null);
  const { setSearching } = context;
  useEffect(() => setSearching(users.isFetching), [users.isFetching, setSearching]);

  const toggle = async (user: AdministeredUser) => {
    setActivating(user.id);
    try {
      await update.mutateAsync({ userId: user.id, data: { isActive: !user.isActive } });
      toast.success(text.activationChanged(!user.isActive));
    } catch {
      // Reported by the mutation.
    } finally {
      setActivating((current) => (current === user.id ? null : current));
    }
  };

  return (
    <AdminTablePage
      context={context}
      searchPlaceholder={text.usersSearch}
      addLabel={text.addUser}
      itemWord={text.userItemWord}
      columns={[text.columnUser, text.columnEmail, text.columnPhone, text.columnUnit, text.columnRole, text.columnStatus, text.columnActions]}
      page={page}
      onPageChange={setPage}
      total={users.data?.pageInfo.total ?? 0}
      loading={users.isPending}
      failed={failedRead(users)}
      failedTitle={text.usersLoadFailed}
      emptyText={text.noUsers}
      rows={(users.data?.items ?? []).map((user) => (
        <DataTable.Row key={user.id} data-user-email={user.email}>
          <DataTable.Cell>
            <span className="flex items-center gap-2">
              <EntityAvatar seed={user.id} src={user.avatarUrl} presenceMode="hidden" />
              {personDisplayName(user.fullName)}
            </span>
          </DataTable.Cell>
          <DataTable.Cell dir="ltr" className="text-end">{user.email}</DataTable.Cell>
          <DataTable.Cell dir="ltr" className="text-end">{user.phone ?? '-'}</DataTable.Cell>
          <DataTable.Cell>{user.unit ?? '-'}</DataTable.Cell>
          <DataTable.Cell>
            <Badge variant={user.role === 'admin' ? 'default' : 'secondary'}>{user.role === 'admin' ? text.roleAdminBadge : text.roleUserBadge}</Badge>
          </DataTable.Cell>
          <DataTable.Cell>
            <ActivationSwitch user={user} busy={activating === user.id && update.isPending} onToggle={() => void toggle(user)} />
          </DataTable.Cell>
          <DataTable.Cell>
            <DataTable.Actions>
              <DataTable.Action onSelect={() => setEditing(user)}>{text.edit}</DataTable.Action>
              {user.id !== selfId && <DataTable.Action onSelect={() => setSettingPassword(user)}>{text.changePassword}</DataTable.Action>}
              <DataTable.ActionSeparator />
              <DataTable.Action variant="destructive" onSelect={() => setDeleting(user)}>
                {text.remove}
              </DataTable.Action>
            </DataTable.Actions>
          </DataTable.Cell>
        </DataTable.Row>
      ))}
    >
      <UserFormDialog open={context.addDialogOpen} onOpenChange={context.setAddDialogOpen} onAdded={() => context.afterUserAdded?.()} />
      <UserFormDialog open={editing !== null} onOpenChange={(open) => !open && setEditing(null)} user={editing} />
      <TemporaryPasswordDialog user={settingPassword} onClose={() => setSettingPassword(null)} />
      <DeleteUserDialog user={deleting} onClose={() => setDeleting(null)} />
    </AdminTablePage>
  );
}
